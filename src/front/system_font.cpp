/*
 * Finds a font file and loads it, trying the fixed macOS folder before asking fontconfig. A
 * fontconfig answer is only a path, so it goes through the same loader and can still fail there.
 */
#include "front/system_font.hpp"

#include <fontconfig/fontconfig.h>

#include <filesystem>
#include <string>

namespace front {
namespace {

constexpr std::string_view supplemental_folder = "/System/Library/Fonts/Supplemental";

// A configuration of our own for each lookup, destroyed afterwards: fonts are looked up only
// while loading, and nothing of fontconfig stays behind.
std::optional<std::filesystem::path> fontconfig_match(std::string_view pattern_text) {
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) return std::nullopt;
  std::optional<std::filesystem::path> path;
  const std::string text(pattern_text);
  if (FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(text.c_str()))) {
    // Both substitutions must run before FcFontMatch, which expects a pattern already completed
    // with the configuration's rules and the defaults.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
      FcChar8* file = nullptr;
      // The file string belongs to the match, so it is copied into path before the match is
      // destroyed.
      if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
        path = std::filesystem::path(reinterpret_cast<const char*>(file));
      FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
  }
  FcConfigDestroy(config);
  return path;
}

}  // namespace

std::optional<gfx::Font> load_system_font(const SystemFont& font) {
  if (auto own = gfx::load_ttf_font_file(std::filesystem::path(supplemental_folder) / font.file_name)) return *own;
  const auto path = fontconfig_match(font.fontconfig_pattern);
  if (!path) return std::nullopt;
  // The match is fontconfig's nearest font, which may be of another family than the one asked for.
  if (auto matched = gfx::load_ttf_font_file(*path)) return *matched;
  return std::nullopt;
}

}  // namespace front
