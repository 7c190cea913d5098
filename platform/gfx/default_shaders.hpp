/*
 * Holds the two GLSL ES 1.00 stages, joined by the varyings colour and uv, which both must declare
 * with the same types.
 */
#pragma once
// The default material's sources: vertex colour times the texture.
#include <string_view>

namespace gfx::detail {

// The text starts right after the bracket because only white space and comments may precede
// #version.
inline constexpr std::string_view DEFAULT_VERTEX = R"(#version 100
attribute vec3 position;
attribute vec2 texcoord;
attribute vec4 color0;
uniform mat4 Projection;
uniform mat4 Model;
varying lowp vec4 colour;
varying highp vec2 uv;
void main() {
    colour = color0;
    uv = texcoord;
    gl_Position = Projection * Model * vec4(position, 1.0);
}
)";

inline constexpr std::string_view DEFAULT_FRAGMENT = R"(#version 100
precision mediump float;
uniform sampler2D Texture;
varying lowp vec4 colour;
varying highp vec2 uv;
void main() {
    gl_FragColor = colour * texture2D(Texture, uv);
}
)";

}  // namespace gfx::detail
