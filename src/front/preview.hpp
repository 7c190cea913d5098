#pragma once
// The hub's figure preview: the heading the player asks for by dragging the figure or clicking
// its arrows, the figure's motion, and the off-screen target its portrait is drawn into.
#include <optional>

#include "animation/motion.hpp"
#include "platform/gfx/render_target.hpp"
#include "platform/gfx/types.hpp"

namespace front {

struct Preview {
  bool dragging = false;
  float drag_x = 0;  // pointer x at the last drag step, figure units
  std::optional<gfx::RenderTarget> portrait_target;  // made by the first portrait
  animation::Motion motion;
  float facing = -0.24f;  // radians, not wrapped

  // Applies the pointer at (x, y) in figure units (y down): a press on an arrow turns the
  // figure by a fixed step, a press in the drag area starts a drag that turns it while the
  // button is held. Rectangles include their edges. Returns `held`.
  bool input_at(bool pressed, bool held, gfx::Rect drag_area, gfx::Rect left_button,
                gfx::Rect right_button, float x, float y);

  // Draws the floor shadow and the portrait `texture` (a render target's, stored bottom-up) in
  // figure units, with the origin on the floor under the figure.
  void draw_full_length(const gfx::Texture& texture) const;
};

}  // namespace front
