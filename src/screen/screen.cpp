#include "screen/screen.hpp"

#include "platform/gfx/camera.hpp"
#include "platform/gfx/input.hpp"
#include "screen/frame.hpp"

namespace screen {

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

void draw(hub::Hub& hub, const Observatory& observatory, const front::Geometry& geometry, unsigned focus,
          const char* notice, const std::optional<Progress>& progress, const std::optional<Player>& player,
          gfx::Vec2 panel_point, gfx::Vec2 mouse) {
  // The portrait may render off-screen, so it comes before anything is drawn.
  std::optional<gfx::Texture> portrait;
  if (player) portrait = prepare_portrait(hub);

  const Frame frame{hub,     observatory, geometry,    focus, notice ? notice : "", progress,
                    player,  panel_point, mouse,       static_cast<float>(gfx::time())};
  draw_background(frame);
  draw_motes(frame);
  draw_sky_stars(frame);
  if (player) draw_figure(frame, portrait);

  geometry.panel.apply();
  if (player)
    draw_ready_panel(frame);
  else if (progress)
    draw_working_panel(frame, *progress);
  else
    draw_signed_out_panel(frame);

  draw_status_line(frame);
  if (hub.reading) draw_reader(frame);
  gfx::set_default_camera();
}

}  // namespace screen
