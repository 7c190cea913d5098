#pragma once
// Colours of the screen composition (besides the shared gold, cream and ink).
#include "platform/gfx/types.hpp"

namespace screen::colours {

inline constexpr gfx::Colour backdrop = gfx::colour_bytes(20, 15, 36);
inline constexpr gfx::Colour mist = gfx::colour_bytes(211, 201, 221);
inline constexpr gfx::Colour salmon = gfx::colour_bytes(255, 173, 148);
inline constexpr gfx::Colour green = gfx::colour_bytes(148, 239, 188);
inline constexpr gfx::Colour dot_rim = gfx::colour_bytes(23, 15, 32);
inline constexpr gfx::Colour bronze_line = gfx::colour_bytes(116, 84, 82);
inline constexpr gfx::Colour reader_line = gfx::colour_bytes(113, 81, 83);
inline constexpr gfx::Colour separator = gfx::colour_bytes(181, 144, 104);

}  // namespace screen::colours
