// The patch-notes reader: the selected story full-size over a dark veil, in canvas units.
#include <string>

#include "front/facet.hpp"
#include "front/palette.hpp"
#include "platform/gfx/camera.hpp"
#include "platform/gfx/draw.hpp"
#include "screen/colours.hpp"
#include "screen/frame.hpp"
#include "screen/theme.hpp"
#include "screen/type.hpp"
#include "texts.hpp"

namespace screen {
namespace {

// With alpha 0.77, the screen underneath still shows through at 23 percent.
constexpr gfx::Colour veil{0.035f, 0.016f, 0.087f, 0.77f};

}  // namespace

// Needs at least one story and frame.hub.selected within range, because the index is used without
// a check here. It paints over whatever the frame already holds, so draw calls it last.
void draw_reader(const Frame& frame) {
  const hub::Story& story = frame.hub.stories[frame.hub.selected];
  // The veil is sized in window pixels and so needs the default camera; everything after
  // canvas.apply() is in canvas units.
  gfx::set_default_camera();
  gfx::draw_rectangle(0, 0, frame.geometry.screen.x, frame.geometry.screen.y, veil);

  const front::Layout& canvas = frame.geometry.canvas;
  canvas.apply();
  // Hit boxes are in canvas units, so the mouse has to be converted before any contains() test.
  const gfx::Vec2 mouse = frame.mouse_in(canvas);
  theme::panel(places::reading_panel.plate);
  front::star(229, 134, 8);
  crisp_text(story.tag, frame.art.sans_bold(), 14, 245, 139, front::gold);

  const gfx::Colour close = places::close_box.hit().contains(mouse) ? front::gold : front::cream;
  // The close mark: a cross 12 units wide in the middle of its box.
  const gfx::Vec2 mark = places::close_box.centre();
  gfx::draw_line(mark.x - 6, mark.y - 6, mark.x + 6, mark.y + 6, 2, close);
  gfx::draw_line(mark.x - 6, mark.y + 6, mark.x + 6, mark.y - 6, 2, close);

  heading_text(story.title, {.font = frame.art.heading(), .pixel_size = 50, .max_width = 554, .colour = front::cream},
               223, 176);
  // y carries the layout from note to note: each starts 12 units below the value that lines()
  // returned for the one before.
  float y = 219;
  for (const std::string& note : story.notes) y = frame.art.lines(223, y, 554, note) + 12;

  // From 223 to 777 is 554 units, the same width as the title and notes, which puts the diamond's
  // 500 at its middle.
  gfx::draw_line(223, 431, 777, 431, 1, colours::reader_line);
  gfx::draw_poly(500, 431, 4, 4, 0, front::gold);

  theme::button(frame.art.heading(), places::previous_button.plate, texts::previous_button, false,
                places::previous_button.hit().contains(mouse));
  theme::button(frame.art.heading(), places::next_button.plate, texts::next_button, false,
                places::next_button.hit().contains(mouse));
  // selected counts from zero, so the first of three stories reads "1 / 3".
  const std::string pager =
      fill(texts::pager, {std::to_string(frame.hub.selected + 1), std::to_string(frame.hub.stories.size())});
  crisp_text_centred(pager, frame.art.sans(), 14, 500, 474, colours::mist);
}

}  // namespace screen
