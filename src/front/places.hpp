#pragma once
// Where each control of the launcher screen is: one table that drawing, hit-testing and the
// end-to-end tests' clicks all read. Design units of the layout named by each group.
#include "front/hit_box.hpp"
#include "platform/gfx/types.hpp"

namespace front {

struct Place {
  gfx::Rect plate;  // what is drawn: top-left corner and size
  float reach = 0;  // how far outside the plate a press or hover still counts

  // Inclusive on all four edges.
  constexpr Box hit() const {
    return {plate.x - reach, plate.y - reach, plate.x + plate.w + reach, plate.y + plate.h + reach};
  }
  constexpr gfx::Vec2 centre() const { return {plate.x + plate.w / 2, plate.y + plate.h / 2}; }
};

namespace places {

// The left-hand panel (`panel` units).
inline constexpr Place log_in{{56, 298, 288, 50}};
inline constexpr Place create_account{{56, 366, 288, 44}};
inline constexpr Place play{{56, 412, 288, 48}};
inline constexpr Place news_card{{48, 197, 304, 196}};  // hit only: the whole card opens the story
inline constexpr Place card_left_arrow{{280, 201, 30, 30}};
inline constexpr Place card_right_arrow{{314, 201, 30, 30}};

// The status line (`corner` units).
inline constexpr Place log_out{{845, 546, 120, 34}};

// The patch-notes reader (`canvas` units).
inline constexpr Place reading_panel{{187, 91, 626, 418}};
inline constexpr Place close_box{{756, 104, 43, 43}};  // around the close mark
// The reader's buttons answer a little outside their plates.
inline constexpr Place previous_button{{216, 449, 136, 39}, 3};
inline constexpr Place next_button{{648, 449, 136, 39}, 3};

// Around the player's figure (`figure` units, the figure's feet at the origin, y down).
inline constexpr Place figure_left_arrow{{-131, 29, 36, 36}};
inline constexpr Place figure_right_arrow{{95, 29, 36, 36}};
inline constexpr Place figure_drag_area{{-168, -357, 336, 380}};  // hit only: the figure itself

}  // namespace places
}  // namespace front
