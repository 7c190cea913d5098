// A patch applied to an installed file: never a write outside the output, whatever the patch.
// Input: two bytes of base length, the base, two bytes of output length (in 16-byte units),
// then the patch.
#include <cstdint>
#include <span>
#include <vector>

#include "fuzz_support.hpp"
#include "quillmere/delta/zstd_frames.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const std::size_t base_length = std::size_t{data[0]} << 8 | data[1];
  if (size < 4 + base_length) return 0;
  const std::span<const std::uint8_t> base(data + 2, base_length);
  const std::uint8_t* at = data + 2 + base_length;
  const std::size_t out_length = (std::size_t{at[0]} << 8 | at[1]) * 16;
  const std::span<const std::uint8_t> patch(at + 2, size - 4 - base_length);
  // Exactly as long as asked for: AddressSanitizer sees any byte written past it.
  std::vector<std::uint8_t> out(out_length);
  (void)quillmere::delta::apply_patch(base, patch, out);
  return 0;
}
