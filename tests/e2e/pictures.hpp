#pragma once
// What the player sees, checked against what the screen should show: a region of a picture of
// the real window is held against reference drawings of the same screen (the launcher's own
// drawing code, offscreen) in the expected state and in states it must not be mistaken for.
// The animated background differs a little between any two pictures; a wrong or missing
// sentence differs in many more pixels.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/gfx/image.hpp"

namespace e2e {

// A rectangle of window pixels of the 1000 x 600 window.
struct Region {
  int x, y, width, height;
};

// Only lines of small text that nothing animates: buttons and headings glow and pulse.
inline constexpr Region browser_hint{60, 268, 280, 22};  // signed out: "Continue in your web browser"
inline constexpr Region notice_line{50, 422, 300, 24};   // signed out: the notice under the buttons
inline constexpr Region world_line{30, 552, 140, 26};    // the dot and the start of the world status
inline constexpr Region game_line{56, 480, 288, 20};     // ready: "Game v... / Up to date"
inline constexpr Region player_name{540, 505, 150, 32};  // ready: the name under the figure
inline constexpr Region ready_build{700, 555, 130, 20};  // ready: "Launcher v1.0.N"
inline constexpr Region signed_out_build{840, 555, 130, 20};  // signed out: "Launcher v1.0.N"

// How many pixels of the region differ clearly between the two pictures.
int differing_pixels(const gfx::Image& a, const gfx::Image& b, Region region);

// A reference drawing: the arguments of e2e_reference (without the output file), drawn by the
// program of one launcher build. Drawn once per process and kept.
struct Reference {
  std::vector<std::string> state;
  const char* program = E2E_REFERENCE_16;
};
const gfx::Image& drawing(const Reference& reference);

// One question about a picture: in `region` it must look like `expected` and not like any of
// `others`.
struct Check {
  const char* what;
  Region region;
  Reference expected;
  std::vector<Reference> others;
};

// Empty when the picture passes the check; otherwise why not, with the measured differences.
std::string verdict(const gfx::Image& picture, const Check& check);

}  // namespace e2e
