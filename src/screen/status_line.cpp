// The world-status line along the bottom, the launcher's version and, when signed in, Log out;
// in corner units.
#include <string>
#include <variant>

#include "front/palette.hpp"
#include "platform/gfx/draw.hpp"
#include "screen/colours.hpp"
#include "screen/frame.hpp"
#include "screen/status.hpp"
#include "screen/theme.hpp"
#include "screen/type.hpp"
#include "texts.hpp"
#include "updates/build_number.hpp"

namespace screen {

// Tests the states one by one, and whatever is not checking, online or under maintenance counts as
// unreachable. The text points to a static array, so a WorldLine may be kept or copied freely.
WorldLine world_line(const hub::WorldState& world) {
  if (std::holds_alternative<hub::Checking>(world)) return {texts::world_checking, colours::mist};
  if (const auto* online = std::get_if<hub::Online>(&world)) {
    // Reaching capacity is enough: 500 of 500 is full, and so is 0 of 0.
    if (online->players >= online->capacity) return {texts::world_full, front::gold};
    return {texts::world_online, colours::green};
  }
  if (std::holds_alternative<hub::Maintenance>(world)) return {texts::world_maintenance, front::gold};
  return {texts::world_unreachable, colours::salmon};
}

void draw_status_line(const Frame& frame) {
  const front::Layout& corner = frame.geometry.corner;
  corner.apply();
  // Solves x + scale * u = 0 for u, which ties the line to the window's edge and not to the design
  // area. With x 100 and scale 2 the edge is at -50 and the dot at -10.
  const float left_edge = -corner.x / corner.scale;
  const float dot_x = left_edge + 40;
  const WorldLine line = world_line(frame.hub.world);
  gfx::draw_circle(dot_x, 565, 6.5f, colours::dot_rim);
  gfx::draw_circle(dot_x, 565, 4, line.colour);
  crisp_text(line.text, frame.art.sans_bold(), 14, dot_x + 13, 569, line.colour);
  // Items follow from the end of the status text, 13 units on each side of their separators.
  float x1 = dot_x + 13 + crisp_width(line.text, frame.art.sans_bold(), 14);
  if (const auto* online = std::get_if<hub::Online>(&frame.hub.world)) {
    const std::string items[] = {
        fill(texts::world_players, {std::to_string(online->players), std::to_string(online->capacity)}),
        fill(texts::world_latency, {std::to_string(online->latency)})};
    // x1 is the right end of what has been drawn so far. From x1 = 200, an 80 unit item gets its
    // diamond at 213 and its text at 226, and leaves x1 at 306.
    for (const std::string& item : items) {
      gfx::draw_poly(x1 + 13, 565, 4, 2.2f, 0, colours::separator);
      crisp_text(item, frame.art.sans(), 14, x1 + 26, 569, front::cream);
      x1 += 26 + crisp_width(item, frame.art.sans(), 14);
    }
  }
  const std::string version = fill(texts::launcher_version, {std::to_string(updates::launcher_build())});
  // The text is right-aligned, so a longer build number grows to the left. With a player its right
  // end moves 140 units left to make room for the log-out button.
  crisp_text_right(version, frame.art.sans(), 12, frame.player ? 826 : 966, 568, colours::mist);
  // The mouse is converted to corner units, the space in which the button's plate is laid out.
  if (frame.player)
    theme::button(frame.art.heading(), places::log_out.plate, texts::log_out_button, false,
                  places::log_out.hit().contains(frame.mouse_in(corner)));
}

}  // namespace screen
