// Turning the figure preview by its arrows and by dragging.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "front/preview.hpp"

namespace {

// y ends at 23 and the arrows begin at 29, so one press cannot hit both.
constexpr gfx::Rect drag_area{-168, -357, 336, 380};
constexpr gfx::Rect left_button{-131, 29, 36, 36};
constexpr gfx::Rect right_button{95, 29, 36, 36};

// `pressed` marks a new press and `held` the button's state at the end of the frame, so a click
// within one frame is {true, false}.
struct Frame {
  bool pressed;
  bool held;
  float x, y;
};

struct Case {
  const char* name;
  std::vector<Frame> frames;
  float turned;  // change of `facing`
  bool dragging_after;
};

class PreviewInput : public testing::TestWithParam<Case> {};

TEST_P(PreviewInput, TurnsTheFacing) {
  front::Preview preview;
  // The frames share one Preview because a drag turns by the change in x since the frame before.
  // The return value follows `held`, even outside all three areas.
  for (const Frame& f : GetParam().frames) {
    EXPECT_EQ(preview.input_at(f.pressed, f.held, drag_area, left_button, right_button, f.x, f.y),
              f.held);
  }
  // Facing starts at -0.24. A drag adds 0.014 a unit of x and ignores y: from -50 to 50 gives 100
  // * 0.014 = 1.4. An arrow press turns by 0.65 at once.
  EXPECT_NEAR(preview.facing, -0.24f + GetParam().turned, 1e-5f);
  EXPECT_EQ(preview.dragging, GetParam().dragging_after);
}

// In drag_then_release only the step from 0 to -20 counts, -20 * 0.014 = -0.28; the release
// frame's jump to 80 turns nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, PreviewInput,
    testing::Values(
        Case{"drag_100_right",
             {{true, true, -50, -100}, {false, true, 0, -90}, {false, true, 50, -400}}, 1.4f, true},
        Case{"drag_then_release",
             {{true, true, 0, 0}, {false, true, -20, 0}, {false, false, 80, 0}, {false, true, 300, 0}},
             -0.28f, false},
        Case{"drag_leaves_area_keeps_turning", {{true, true, 160, 20}, {false, true, 400, 300}}, 3.36f,
             true},
        Case{"press_and_release_same_frame", {{true, false, 0, 0}, {false, true, 100, 0}}, 0.0f,
             false},
        Case{"left_arrow", {{true, true, -113, 47}}, -0.65f, false},
        Case{"right_arrow", {{true, true, 113, 47}}, 0.65f, false},
        Case{"arrow_press_does_not_drag", {{true, true, -113, 47}, {false, true, 0, 0}}, -0.65f,
             false},
        Case{"left_arrow_corner_inclusive", {{true, true, -131, 29}, {true, true, -95, 65}}, -1.3f,
             false},
        Case{"just_outside_left_arrow", {{true, true, -131.01f, 47}}, 0.0f, false},
        Case{"drag_area_edge_inclusive", {{true, true, 168, 23}, {false, true, 178, 23}}, 0.14f,
             true},
        Case{"held_without_press", {{false, true, 0, 0}, {false, true, 100, 0}}, 0.0f, false},
        Case{"outside_everything", {{true, true, 0, 200}, {false, true, 100, 200}}, 0.0f, false}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
