#pragma once
// The player's figure, with the magic lights on its wand, rendered full length into the
// preview's off-screen target. Rebuilt from the look, the motion and the clock every frame.
#include "animation/motion.hpp"
#include "appearance/appearance.hpp"
#include "front/preview.hpp"
#include "platform/gfx/texture.hpp"

namespace portrait {

// Pixels on each side of the portrait target.
inline constexpr int SIZE = 784;

// Draws the figure and its lights into the preview's target (made on the first call, with a
// depth buffer and 4 samples where the context supports them) and returns that target's
// texture, stored bottom-up. Empty only when no target can be made (no graphics context).
gfx::Texture portrait(front::Preview& preview, const appearance::Appearance& look, const animation::Motion& motion);

// The same at `time` seconds since start, which drives the figure's idle motion and the star.
gfx::Texture portrait_at(front::Preview& preview, const appearance::Appearance& look,
                         const animation::Motion& motion, float time);

}  // namespace portrait
