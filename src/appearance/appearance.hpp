#pragma once
// The player's saved look, as the game's character builder wrote it into its settings file, and
// the fixed palettes its indices select from. The launcher only reads the file.
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "platform/result.hpp"

namespace appearance {

// Nine indices, in file order; every value is below its limit in LIMITS.
struct Appearance {
  std::size_t skin = 2;
  std::size_t hair_style = 0;
  std::size_t hair_colour = 1;
  std::size_t robe_style = 0;
  std::size_t robe = 0;
  std::size_t hat_style = 0;  // 4: no hat
  std::size_t hat_colour = 0;
  std::size_t wand = 0;
  std::size_t glow = 0;
  friend bool operator==(const Appearance&, const Appearance&) = default;
};

inline constexpr std::array<std::size_t, 9> LIMITS = {8, 6, 8, 4, 8, 5, 8, 5, 8};

// Packed 0xRRGGBB colours.
inline constexpr std::array<std::uint32_t, 8> SKIN = {0xFFDFC1, 0xF5BC91, 0xE4A272, 0xCC885B,
                                                      0xA96745, 0x834732, 0x603827, 0x402524};
inline constexpr std::array<std::uint32_t, 8> HAIR = {0x211A2C, 0x49291E, 0xA85C2D, 0xE67B4C,
                                                      0xF6CA71, 0xEDE5EC, 0xC384EA, 0x59CEB9};
// Robe and hat colours.
inline constexpr std::array<std::uint32_t, 8> ROBES = {0x6541BC, 0xBC3658, 0x248C83, 0x3974CB,
                                                       0xDE7840, 0x41435C, 0xEABDDA, 0xEAE2C6};
// Trim and metal details, one per robe style.
inline constexpr std::array<std::uint32_t, 4> TRIM = {0xFFCE68, 0xFFDA87, 0xEDA560, 0xC5E7FF};
inline constexpr std::array<std::uint32_t, 8> GLOWS = {0x85EFFF, 0x76FFBE, 0xFFDF69, 0xFF8847,
                                                       0xFF5079, 0xFDA3E5, 0xB58AFF, 0xFFFFFF};

// HOME/Library/Application Support/<folder>/settings.txt; "not found" when HOME is not set,
// the same error a missing file gives.
Result<std::filesystem::path, std::error_code> settings_file(std::string_view folder);

// The saved look, from the game's folder or, while that has no settings file, the legacy one.
// Never fails: anything missing or malformed gives defaults.
Appearance look();

// The look written in a settings file's text: its last "appearance=" line, field by field.
Appearance parse(std::string_view settings_text);

}  // namespace appearance
