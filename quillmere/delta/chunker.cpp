#include "quillmere/delta/chunker.hpp"

#include <algorithm>
#include <array>

#include "platform/crypto.hpp"

namespace quillmere::delta {
namespace {

// 256 fixed pseudo-random words (splitmix64 from a fixed seed): changing them changes every cut,
// so they are part of the index format.
constexpr std::array<std::uint64_t, 256> make_gear() {
  std::array<std::uint64_t, 256> gear{};
  std::uint64_t state = 0x51ee'c0de'5eed'0001ULL;
  for (auto& word : gear) {
    state += 0x9e37'79b9'7f4a'7c15ULL;
    std::uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xbf58'476d'1ce4'e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d0'49bb'1331'11ebULL;
    word = z ^ (z >> 31);
  }
  return gear;
}
constexpr auto gear = make_gear();

// The hash shifts left, so its top bits depend on the last bytes only. Before the average size
// a cut needs two more zero bits than after it: chunk sizes bunch around the average.
constexpr std::uint64_t top_bits(unsigned n) { return ~0ULL << (64 - n); }
constexpr std::uint64_t mask_before = top_bits(16);
constexpr std::uint64_t mask_after = top_bits(12);

}  // namespace

std::size_t first_cut(std::span<const std::uint8_t> bytes) {
  const std::size_t n = bytes.size();
  if (n <= chunk_min) return n;
  const std::size_t end = std::min(n, chunk_max);
  const std::size_t normal = std::min(end, chunk_average);
  std::uint64_t hash = 0;
  std::size_t i = chunk_min;
  for (; i < normal; ++i) {
    hash = (hash << 1) + gear[bytes[i]];
    if ((hash & mask_before) == 0) return i + 1;
  }
  for (; i < end; ++i) {
    hash = (hash << 1) + gear[bytes[i]];
    if ((hash & mask_after) == 0) return i + 1;
  }
  return end;
}

std::vector<std::uint32_t> chunk_lengths(std::span<const std::uint8_t> bytes) {
  std::vector<std::uint32_t> lengths;
  lengths.reserve(bytes.size() / chunk_average + 1);
  while (!bytes.empty()) {
    std::size_t cut = first_cut(bytes);
    lengths.push_back(static_cast<std::uint32_t>(cut));
    bytes = bytes.subspan(cut);
  }
  return lengths;
}

std::string chunk_id(std::span<const std::uint8_t> chunk) {
  return crypto::sha256_hex(chunk).substr(0, chunk_id_digits);
}

}  // namespace quillmere::delta
