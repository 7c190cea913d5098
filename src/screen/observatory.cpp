/*
 * Gathers the pictures, fonts and lighting material the screen draws with, and offers text helpers
 * that use them. Every load overload ends in the one taking Pictures and Fonts, which is where
 * decoding errors held in Pictures finally surface. Decoding and font loading are separate steps
 * so they can run before the textures and material are made. The font accessors turn a missing
 * font into a fallback, and the text helpers draw through them.
 */
#include "screen/observatory.hpp"

#include <algorithm>
#include <utility>

#include "assets/art.hpp"
#include "front/system_font.hpp"
#include "platform/gfx/input.hpp"
#include "screen/colours.hpp"
#include "screen/lighting.hpp"
#include "screen/type.hpp"

namespace screen {

Pictures Pictures::decode() { return decode(art::background_png(), art::logo_png()); }

// A failed decode is stored in its field, not reported here; Observatory::load checks both.
Pictures Pictures::decode(std::span<const std::uint8_t> background_png, std::span<const std::uint8_t> logo_png) {
  return Pictures{gfx::decode_png(background_png), gfx::decode_png(logo_png)};
}

gfx::GfxResult<Observatory> Observatory::load() { return load(Pictures::decode()); }

gfx::GfxResult<Observatory> Observatory::load(std::span<const std::uint8_t> background_png,
                                              std::span<const std::uint8_t> logo_png) {
  return load(Pictures::decode(background_png, logo_png));
}

Fonts Fonts::load(float display_scale) {
  // No glyphs are pre-rendered for the heading font: headings are few and drawn large.
  return Fonts{.art = front::Art::load(display_scale),
               .heading = front::load_system_font({"Georgia Bold.ttf", "Georgia:bold"})};
}

gfx::GfxResult<Observatory> Observatory::load(Pictures pictures) {
  return load(std::move(pictures), Fonts::load(gfx::dpi_scale()));
}

gfx::GfxResult<Observatory> Observatory::load(Pictures pictures, Fonts fonts) {
  // Both pictures are checked before anything is built, and the dereferences further down rely on
  // it.
  TRY(pictures.background);
  TRY(pictures.logo);
  Observatory o;
  o.heading_font = std::move(fonts.heading);
  auto lighting = lighting_material();
  TRY(lighting);
  o.lighting = *lighting;
  o.art = std::move(fonts.art);
  o.background = gfx::texture_from_image(*pictures.background);
  o.logo = gfx::texture_from_image(*pictures.logo);
  // An empty texture is how a failed upload shows itself, so it becomes an error here.
  if (!o.background || !o.logo) return fail(gfx::Error::no_context);
  return o;
}

// Falls back from the heading font to bold sans, then to nullptr. The pointer refers into this
// object, so it must not outlive it.
const gfx::Font* Observatory::heading() const {
  if (heading_font) return &*heading_font;
  return sans_bold();
}

const gfx::Font* Observatory::sans() const { return art.sans ? &*art.sans : nullptr; }

const gfx::Font* Observatory::sans_bold() const { return art.sans_bold ? &*art.sans_bold : nullptr; }

float Observatory::lines(float x, float y, float width, std::string_view text) const {
  const LineSet set = fit_lines(text, sans(), width);
  // fit_lines can return a fourth line, which is not drawn. Three lines at size 13 sit 18 units
  // apart, and the result is y + 54.
  const std::size_t drawn = std::min<std::size_t>(set.lines.size(), 3);
  for (std::size_t i = 0; i < drawn; ++i)
    crisp_text(set.lines[i], sans(), set.size, x, y + static_cast<float>(i) * (set.size + 5), colours::mist);
  return y + static_cast<float>(drawn) * (set.size + 5);
}

void Observatory::notice(std::string_view text, float y) const {
  if (text.empty()) return;
  crisp_text(text, sans(), notice_size(text, sans()), 56, y, colours::salmon);
}

}  // namespace screen
