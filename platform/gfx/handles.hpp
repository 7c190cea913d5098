#pragma once
// What the API's handle types hold. Not part of the API.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/material.hpp"
#include "platform/gfx/render_target.hpp"
#include "platform/gfx/texture.hpp"

namespace gfx {

struct Texture::Handle {
  std::uint32_t name = 0;
  int width = 0, height = 0;
  std::uint32_t generation = 0;
  bool owned = true;  // a render target's colour texture is owned by the target
  bool premultiplied = false;
  ~Handle();
};

struct RenderTarget::Handle {
  int width = 0, height = 0, samples = 1;
  std::uint32_t framebuffer = 0;          // drawn into
  std::uint32_t colour_buffer = 0;        // multisampled colour (samples > 1)
  std::uint32_t depth_buffer = 0;
  std::uint32_t resolve_framebuffer = 0;  // holds the texture (samples > 1)
  Texture texture;
  std::uint32_t generation = 0;
  ~Handle();
};

struct Material::Handle {
  struct Uniform {
    std::string name;
    UniformType type;
    int location = -1;
    float value[4] = {0, 0, 0, 0};
  };
  std::uint32_t program = 0;
  int projection = -1, model = -1, texture = -1;
  std::vector<Uniform> uniforms;
  PipelineParams pipeline;
  bool is_default = false;
  std::uint32_t generation = 0;
  ~Handle();
};

namespace detail {
// Marks a texture as holding premultiplied colour, so drawing by its GL name (meshes too)
// blends it as such.
void mark_premultiplied(Texture::Handle& texture);
bool is_premultiplied(std::uint32_t texture_name);
// Copies the multisampled colour into the target's texture.
void resolve(RenderTarget::Handle& target);
// Compiles and links; 0 on failure. Attributes are bound to fixed locations.
std::uint32_t build_program(std::string_view vertex_source, std::string_view fragment_source);
}  // namespace detail

}  // namespace gfx
