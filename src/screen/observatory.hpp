#pragma once
// Everything the screen draws that is not computed: the background painting and its lighting
// material, the logo, and the fonts. Loaded once after the splash; owned by the window task.
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "front/art.hpp"
#include "platform/gfx/image.hpp"
#include "platform/gfx/material.hpp"
#include "platform/gfx/text.hpp"
#include "platform/gfx/texture.hpp"
#include "platform/result.hpp"

namespace screen {

// The embedded pictures decoded, not yet on the GPU. Decoding needs no graphics context, so the
// launcher does it on a thread of its own while the window opens.
struct Pictures {
  gfx::GfxResult<gfx::Image> background;
  gfx::GfxResult<gfx::Image> logo;

  static Pictures decode();
  static Pictures decode(std::span<const std::uint8_t> background_png, std::span<const std::uint8_t> logo_png);
};

// The screen's fonts, read and pre-rendered for a display scale. They need no graphics
// context, so the launcher loads them on a thread of its own while the window opens.
struct Fonts {
  front::Art art;
  std::optional<gfx::Font> heading;  // Georgia Bold, or fontconfig's match for it

  static Fonts load(float display_scale);
};

struct Observatory {
  front::Art art;
  gfx::Texture background;  // the terrace painting, 1586 x 992
  gfx::Texture logo;        // the wordmark, 1100 x 440, with transparency
  gfx::Material lighting;   // "observatory lighting"
  std::optional<gfx::Font> heading_font;  // Georgia Bold, or fontconfig's match for it

  // Fails only when the embedded pictures or the lighting shaders cannot be used: the screen
  // cannot be shown then.
  static gfx::GfxResult<Observatory> load();
  static gfx::GfxResult<Observatory> load(std::span<const std::uint8_t> background_png,
                                          std::span<const std::uint8_t> logo_png);
  // With the pictures already decoded (they are moved to the GPU and dropped), and the fonts
  // loaded (by default now, at the window's display scale).
  static gfx::GfxResult<Observatory> load(Pictures pictures);
  static gfx::GfxResult<Observatory> load(Pictures pictures, Fonts fonts);

  // The fonts by role, with their fallbacks; nullptr is the graphics layer's default font.
  const gfx::Font* heading() const;
  const gfx::Font* sans() const;
  const gfx::Font* sans_bold() const;

  // Draws `text` wrapped into at most three lines of mist sans text, shrinking from size 15 to
  // at most 11 to fit; returns the y below the last line drawn.
  float lines(float x, float y, float width, std::string_view text) const;
  // Draws the notice line in salmon at (56, y), shrunk from size 13 down to 10, never wrapped.
  void notice(std::string_view text, float y) const;
};

// How `lines` sets a text: the size and at most four collected lines (views into the text).
struct LineSet {
  float size = 15;
  std::vector<std::string_view> lines;
};

// Greedy wrap at design size `size`: at most four lines, each no wider than `width` unless a
// single character is.
std::vector<std::string_view> wrap(std::string_view text, const gfx::Font* font, float size, float width);
LineSet fit_lines(std::string_view text, const gfx::Font* font, float width);
// Design size of a notice: 13, 12 or 11 when it fits 288 units, else 10.
float notice_size(std::string_view text, const gfx::Font* font);

}  // namespace screen
