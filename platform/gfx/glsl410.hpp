#pragma once
// The layer's shader language is GLSL ES 1.00; desktop OpenGL 4.1 core compiles GLSL 410 core.
#include <string>
#include <string_view>

namespace gfx::detail {

enum class ShaderStage { Vertex, Fragment };

// The same shader as GLSL 410 core. "#version 100" becomes "#version 410 core" (and is added
// when the source has none); in the vertex stage attribute becomes in and varying out; in the
// fragment stage varying becomes in and gl_FragColor an output declared at location 0, placed
// before the first declaration; texture2D, texture2DProj, texture2DLod, texture2DProjLod,
// textureCube and textureCubeLod become the overloaded texture functions. Precision
// qualifiers stay: 410 accepts and ignores them. Only whole words outside comments change, and
// no line break is added or removed (but for an added version line), so compiler messages keep
// the source's line numbers.
std::string glsl410_from_es100(std::string_view source, ShaderStage stage);

}  // namespace gfx::detail
