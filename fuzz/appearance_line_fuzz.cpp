// The game's settings text with its appearance line.
#include <cstdint>

#include "appearance/appearance.hpp"
#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const appearance::Appearance look = appearance::parse(fuzz::text_of(data, size));
  // Every index the figure builders take from the look stays inside its palette or table.
  const std::size_t fields[] = {look.skin, look.hair_style, look.hair_colour, look.robe_style, look.robe,
                                look.hat_style, look.hat_colour, look.wand, look.glow};
  for (std::size_t i = 0; i < appearance::LIMITS.size(); ++i)
    fuzz::require(fields[i] < appearance::LIMITS[i], "field below its limit");
  return 0;
}
