#pragma once
// The magic lights on the wand tip: soft camera-facing glow discs in a mesh of their own, and a
// four-pointed star whose quads go into a figure model.
#include "model/model.hpp"

namespace magic {

struct Lights {
  gfx::Mesh mesh;
  model::Vec3 right;  // camera right
  model::Vec3 up;     // camera up
  model::Vec3 eye;    // camera position

  // A 12-sided disc fading from `alpha` at the centre to clear at the rim. Nothing is added far
  // from the camera (beyond 31 units) or once the mesh holds more than 4900 indices.
  static void glow(Lights& lights, model::Vec3 centre, model::Packed colour, float radius, float alpha);
  // A pulsing star: four flat quads into `model` and one glow disc.
  static void star(Lights& lights, model::Model& model, model::Vec3 centre, model::Packed colour, float size);
};

}  // namespace magic
