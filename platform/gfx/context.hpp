#pragma once
// What differs between the graphics back ends (one folder each, chosen in CMake by
// QUILLMERE_GL): how SDL makes the context, and what the context compiles for a shader.
#include <string>
#include <string_view>

#include "platform/gfx/glsl410.hpp"

namespace gfx::detail {

// SDL hints of this back end, set before the video subsystem starts.
void set_context_hints();
// The context's profile, version and flags, set before each window is created.
void set_context_attributes();
// The source this context compiles for one of the layer's GLSL ES 1.00 sources.
std::string shader_for_context(std::string_view es100_source, ShaderStage stage);

}  // namespace gfx::detail
