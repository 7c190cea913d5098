// zstd frames from a pack or the index: decoding never yields more than its bound, and an exact
// decoding yields exactly the size asked for. The first two bytes give that size.
#include <cstdint>
#include <span>

#include "fuzz_support.hpp"
#include "quillmere/delta/zstd_frames.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t wanted = (std::size_t{data[0]} << 8 | data[1]) * 16;
  const std::span<const std::uint8_t> frames(data + 2, size - 2);
  if (auto exact = quillmere::delta::decompress_exact(frames, wanted))
    fuzz::require(exact->size() == wanted, "an exact decoding of another size");
  if (auto bounded = quillmere::delta::decompress_bounded(frames, wanted))
    fuzz::require(bounded->size() <= wanted, "a bounded decoding past its bound");
  return 0;
}
