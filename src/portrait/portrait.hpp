#pragma once
// The player's figure, with the magic lights on its wand, rendered full length into the
// preview's off-screen target. Rebuilt from the look, the motion and the clock every frame.
#include "animation/motion.hpp"
#include "appearance/appearance.hpp"
#include "front/preview.hpp"
#include "platform/gfx/texture.hpp"

namespace portrait {

// The portrait target's height in pixels where the figure is drawn at no more than 2 window
// pixels per figure unit; its width leaves room for the wand's lights on either side at any
// heading. Both grow with the pixels the figure covers on denser screens.
inline constexpr int SIZE = 784;
inline constexpr float ASPECT = 1.4f;
inline constexpr int WIDTH = 1098;  // SIZE x ASPECT, rounded

struct Size {
  int width, height;
};
// For a figure drawn at this many framebuffer pixels per figure unit.
Size target_size(float pixels_per_unit);

// Draws the figure and its lights into the preview's target (made on the first call, with a
// depth buffer and 4 samples where the context supports them) and returns that target's
// texture, stored bottom-up. Empty only when no target can be made (no graphics context).
gfx::Texture portrait(front::Preview& preview, const appearance::Appearance& look, const animation::Motion& motion);

// The same at `time` seconds since start, which drives the figure's idle motion and the star,
// into a target sized for `pixels_per_unit` (a target of another size is made anew).
gfx::Texture portrait_at(front::Preview& preview, const appearance::Appearance& look,
                         const animation::Motion& motion, float time, float pixels_per_unit = 1);

}  // namespace portrait
