#pragma once
// The "observatory lighting" material that brings the background painting to life.
#include <string_view>

#include "platform/gfx/material.hpp"
#include "platform/result.hpp"

namespace screen {

extern const std::string_view lighting_vertex_source;
extern const std::string_view lighting_fragment_source;

// The material with its two uniforms: "Seconds" (program time) and "View" (the painting's
// visible crop: offset x, y, size x, y). Default pipeline. Fails only when the GL context
// refuses the shaders.
gfx::GfxResult<gfx::Material> lighting_material();

}  // namespace screen
