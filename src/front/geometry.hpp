#pragma once
// Where everything goes for one window size: the visible crop of the background painting and
// the four design frames the screen is drawn in. Recomputed every frame; pure arithmetic.
#include "front/layout.hpp"
#include "platform/gfx/types.hpp"

namespace front {

struct Geometry {
  gfx::Vec2 crop_offset;  // background crop origin, 0..1 of the painting
  gfx::Vec2 crop_size;    // background crop size, 0..1 of the painting
  gfx::Vec2 screen;       // window size in window pixels
  Layout canvas;          // 1000 x 600 design area centred in the window
  Layout panel;           // the left-hand panel
  Layout figure;          // the standing point of the player's figure
  Layout corner;          // 1000 x 600 design area against the bottom-right corner
};

// Window pixels per design unit: the 1000 x 600 design fits the window, never below 0.01.
float design_scale(float width, float height);

// Width and height in window pixels (the graphics layer's screen size).
Geometry geometry(float width, float height);

}  // namespace front
