// The left-hand panel for each state, in panel units.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "front/facet.hpp"
#include "front/palette.hpp"
#include "platform/gfx/draw.hpp"
#include "screen/colours.hpp"
#include "screen/frame.hpp"
#include "screen/theme.hpp"
#include "screen/type.hpp"
#include "texts.hpp"

namespace screen {
namespace {

// Keeps the 2.5 to 1 shape of the 1100 x 440 wordmark; change both numbers together.
constexpr gfx::Vec2 logo_size{332, 132.8f};

void draw_logo(const Frame& frame, float y) {
  gfx::draw_texture(frame.art.logo, 0, y, gfx::WHITE, {.dest_size = logo_size});
}

// texts::read_patch_notes followed by a small arrow in the same colour.
void draw_read_link(const Frame& frame, gfx::Colour colour) {
  crisp_text(texts::read_patch_notes, frame.art.sans_bold(), 14, 56, 380, colour);
  // Placed from the measured text width, so the arrow keeps its 10-unit gap whatever the wording.
  const float a = 56 + crisp_width(texts::read_patch_notes, frame.art.sans_bold(), 14) + 10;
  gfx::draw_line(a, 375, a + 14, 375, 1.5f, colour);
  gfx::draw_line(a + 10, 371, a + 14, 375, 1.5f, colour);
  gfx::draw_line(a + 10, 379, a + 14, 375, 1.5f, colour);
}

void draw_news_card(const Frame& frame) {
  const hub::Hub& hub = frame.hub;
  // hub.selected must be the index of an existing story, as nothing here checks it. The pager
  // below shows it counted from one.
  const hub::Story& story = hub.stories[hub.selected];
  const gfx::Vec2 point = frame.panel_point;
  const bool on_left = places::card_left_arrow.hit().contains(point);
  const bool on_right = places::card_right_arrow.hit().contains(point);
  // The link lights up for the card but not while the mouse is on an arrow, so only one target
  // looks active.
  const gfx::Colour link = places::news_card.hit().contains(point) && !on_left && !on_right ? front::cream : front::gold;

  front::star(62, 216, 7);
  crisp_text(texts::latest_news, frame.art.sans_bold(), 13, 77, 221, front::gold);
  const std::string pager = fill(texts::pager, {std::to_string(hub.selected + 1), std::to_string(hub.stories.size())});
  crisp_text_centred(pager, frame.art.sans(), 13, 248, 221, colours::mist);
  theme::arrow(places::card_left_arrow.plate, -1, on_left);
  theme::arrow(places::card_right_arrow.plate, 1, on_right);
  gfx::draw_line(56, 242, 344, 242, 1, colours::bronze_line);
  heading_text(story.title, {.font = frame.art.heading(), .pixel_size = 42, .max_width = 288, .colour = front::cream},
               56, 271);
  frame.art.lines(56, 303, 288, story.summary);
  draw_read_link(frame, link);
}

// The percentage as a whole number, e.g. "64%".
std::string percent(float fraction) {
  // Rounds to the nearest whole: 0.637 gives "64%". The fraction is not clamped here, unlike in
  // the bar, and the buffer has room for even the largest float.
  char text[64];
  std::snprintf(text, sizeof text, "%.0f%%", static_cast<double>(fraction * 100));
  return text;
}

void draw_progress_bar(const Frame& frame, float fraction) {
  // Two nested shapes make the track: the second is inset by one unit on each side, leaving the
  // first visible as a rim. The fill is inset by one more, which gives its origin of 58, 347 and
  // its full width of 284.
  front::facet(5, {56, 345, 288, 13}, 0xAF8152, 0xAF8152);
  front::facet(4.5f, {57, 346, 286, 11}, 0x130E20, 0x090617);
  float x = 58, width = 0;
  if (fraction > 0) {
    // Clamped so that a fraction above 1 cannot run past the track; 0.5 gives 142 units.
    width = std::min(fraction, 1.0f) * 284;
  } else {
    // Not known yet: a runner sweeps to and fro.
    width = 64;
    // The sine is mapped to 0..1, so x runs from 58 to 278. At the far end 278 + 64 = 342, exactly
    // the inner right edge (58 + 284). One sweep there and back takes about 3.1 seconds.
    x = (0.5f * std::sin(2 * frame.t) + 0.5f) * 220 + 58;
  }
  if (width <= 0) return;
  // The size of 3 is capped at half the width, so a fill only 2 units wide gets 1.
  front::facet(std::min(width / 2, 3.0f), {x, 347, width, 9}, 0xFFE89C, 0xD88035);
  front::star(x + width, 351.5f, 7);
}

// The pace line has only what the panel leaves under the track: from the track's bottom to the
// body's, 28 units. Its ink, from the top of a figure to the foot of a comma, takes the middle of
// that band, so it keeps as much room from the frame below as from the bar above (and does not
// move when the time left joins the speed).
constexpr float pace_size = 12;
// These repeat the track's rectangle in draw_progress_bar and the panel's in draw_working_panel,
// less 6 at the bottom. They give 358 and 386, with the middle at 372; move them together with
// those rectangles.
constexpr float pace_band_top = 345 + 13, pace_band_bottom = 277 + 115 - 6;

void draw_pace(const Frame& frame, std::string_view pace) {
  const gfx::Font* font = frame.art.sans();
  // Measures a fixed sample, not the pace itself, so the baseline does not depend on which
  // characters are shown.
  const gfx::TextDimensions ink = gfx::measure_text("0,", font, static_cast<std::uint16_t>(pace_size), 1);
  // offset_y is the ink's rise above the baseline. With a rise of 9 and a height of 11 the
  // baseline is 372 + 9 - 5.5 = 375.5, and the ink spans 366.5 to 377.5, centred on 372.
  const float baseline = (pace_band_top + pace_band_bottom) / 2 + ink.offset_y - ink.height / 2;
  crisp_text(pace, font, pace_size, 56, baseline, colours::mist);
}

}  // namespace

void draw_ready_panel(const Frame& frame) {
  draw_logo(frame, 26);
  theme::panel({30, 181, 340, 337});
  draw_news_card(frame);
  theme::button(frame.art.heading(), places::play.plate, texts::play_button, true,
                places::play.hit().contains(frame.panel_point));
  // The notice and the version line share the same spot, so a notice replaces the version.
  if (std::string_view(frame.notice).empty()) {
    const std::string line = fill(texts::game_up_to_date, {frame.player->version});
    crisp_text_centred(line, frame.art.sans(), 13, 200, 492, colours::mist);
  } else {
    frame.art.notice(frame.notice, 492);
  }
}

void draw_signed_out_panel(const Frame& frame) {
  draw_logo(frame, 58);
  theme::panel({30, 214, 340, 242});
  heading_text_centred(texts::welcome,
                       {.font = frame.art.heading(), .pixel_size = 46, .max_width = 288, .colour = front::gold},
                       200, 252);
  crisp_text_centred(texts::continue_in_browser, frame.art.sans(), 14, 200, 280, front::cream);
  const gfx::Vec2 point = frame.panel_point;
  // Focus 0 lights this button and focus 1 the next, just as hovering does; one can be lit by
  // focus while the mouse lights the other.
  theme::button(frame.art.heading(), places::log_in.plate, texts::log_in_button, true,
                frame.focus == 0 || places::log_in.hit().contains(point));
  theme::button(frame.art.heading(), places::create_account.plate, texts::create_account_button, false,
                frame.focus == 1 || places::create_account.hit().contains(point));
  frame.art.notice(frame.notice, 435);
}

void draw_working_panel(const Frame& frame, const Progress& progress) {
  draw_logo(frame, 118);
  theme::panel({30, 277, 340, 115});
  const float f = progress.fraction;
  float label_width = 288;
  // The same test as in draw_progress_bar, so the percentage is absent exactly when the runner is
  // shown. Otherwise the label gives up the number's width plus a 10-unit gap: a number 30 units
  // wide leaves it 248.
  if (f > 0) {
    const std::string text = percent(f);
    crisp_text_right(text, frame.art.sans_bold(), 14, 344, 324, front::gold);
    label_width = 288 - (crisp_width(text, frame.art.sans_bold(), 14) + 10);
  }
  heading_text(progress.label,
               {.font = frame.art.heading(), .pixel_size = 34, .max_width = label_width, .colour = front::cream}, 56,
               318);
  draw_progress_bar(frame, f);
  // pace_text returns an empty string while the speed is unknown, and then the band under the bar
  // stays empty.
  if (!progress.pace.empty()) draw_pace(frame, progress.pace);
}

}  // namespace screen
