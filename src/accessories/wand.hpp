#pragma once
// The wand in the wizard's right hand: one of five styles of flat-shaded prisms.
#include "appearance/appearance.hpp"
#include "model/model.hpp"

namespace accessories {

// Builds the wand of the look in the model's current frame, held at `grip` with `butt` of shaft
// behind the hand; returns the tip in model coordinates.
model::Vec3 held_wand(model::Model& model, model::Vec3 grip, const appearance::Appearance& look, float butt);

}  // namespace accessories
