/*
 * Runs the layers back to front on one canvas; the lake mirrors what is already painted.
 */
#include "painting.hpp"

#include "scene.hpp"

namespace artgen {

Canvas paint_terrace() {
  Canvas c(scene::width, scene::height);
  paint_sky(c);
  paint_mountains(c);
  paint_cliff(c);
  paint_lake(c);
  paint_architecture(c);
  paint_lights(c);
  finish(c);
  return c;
}

}  // namespace artgen
