#pragma once
// The launcher's shared colours.
#include "platform/gfx/types.hpp"

namespace front {

inline constexpr gfx::Colour gold = gfx::colour_bytes(255, 220, 138);   // sparkles, idle labels
inline constexpr gfx::Colour cream = gfx::colour_bytes(255, 243, 214);  // lit labels
inline constexpr gfx::Colour ink = gfx::colour_bytes(19, 11, 26);       // text shadow

}  // namespace front
