/*
 * Paints one frame from back to front, so that later layers cover earlier ones, and fills values
 * into text patterns. Each drawing helper receives the same const Frame, stamped with a single
 * clock reading, so moving parts agree on the time.
 */
#include "screen/screen.hpp"

#include "platform/gfx/camera.hpp"
#include "platform/gfx/input.hpp"
#include "screen/frame.hpp"

namespace screen {

// Values replace "{}" pairs in order and are not scanned again: "{} / {}" with 2 and 5 gives "2 /
// 5". Surplus pairs stay as written and surplus values are ignored.
std::string fill(std::string_view pattern, std::initializer_list<std::string_view> values) {
  std::string out;
  auto next = values.begin();
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '{' && i + 1 < pattern.size() && pattern[i + 1] == '}' && next != values.end()) {
      out += *next++;
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

void draw(hub::Hub& hub, const Observatory& observatory, const Drawing& drawing) {
  // The portrait renders off-screen, so it comes before anything is drawn.
  std::optional<gfx::Texture> portrait;
  if (drawing.player) portrait = hub.render_portrait();

  const Frame frame{drawing, hub, observatory, static_cast<float>(gfx::time())};
  draw_background(frame);
  draw_motes(frame);
  draw_sky_stars(frame);
  if (drawing.player) draw_figure(frame, portrait);

  drawing.geometry.panel.apply();
  if (drawing.player)
    draw_ready_panel(frame);
  else if (drawing.progress)
    draw_working_panel(frame, *drawing.progress);
  else
    draw_signed_out_panel(frame);

  draw_status_line(frame);
  if (hub.reading) draw_reader(frame);
  // The status line and the reader leave a layout's camera active; the caller gets the default one
  // back.
  gfx::set_default_camera();
}

}  // namespace screen
