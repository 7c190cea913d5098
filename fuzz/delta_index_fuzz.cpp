// The bundle index: its wire form (one zstd frame of JSON) when the first byte is even, its
// JSON text read directly otherwise (so the fuzzer reaches the rules without compressing). An
// index that reads keeps the promises the assembly relies on, and reads back the same.
#include <cstdint>
#include <span>

#include "fuzz_support.hpp"
#include "quillmere/delta/bundle_index.hpp"

namespace {

using namespace quillmere::delta;

void check(const BundleIndex& index) {
  for (const auto& b : index.blocks) {
    fuzz::require(b.pack < index.packs.size(), "a block of no pack");
    fuzz::require(b.offset + b.length <= index.packs[b.pack].size, "a block past its pack");
  }
  for (const auto& e : index.entries) {
    fuzz::require(inside_path(e.path), "a path that leaves the bundle");
    if (e.link) {
      fuzz::require(target_inside(e.path, e.target), "a link that leaves the bundle");
      continue;
    }
    fuzz::require((e.mode & 022) == 0, "a file others may write");
    std::uint64_t total = 0;
    for (const auto& c : e.chunks) {
      fuzz::require(c.block < index.blocks.size(), "a chunk of no block");
      fuzz::require(c.offset + c.length <= index.blocks[c.block].raw, "a chunk past its block");
      total += c.length;
    }
    fuzz::require(total == e.size, "chunks that do not add up to the file");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::span<const std::uint8_t> rest(data + 1, size - 1);
  auto index = data[0] % 2 == 0 ? decode_index(rest) : read_index(fuzz::text_of(rest.data(), rest.size()));
  if (!index) return 0;
  check(*index);
  auto again = read_index(index_text(*index));
  fuzz::require(again && *again == *index, "an index read back differs");
  return 0;
}
