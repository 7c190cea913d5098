#pragma once
// Materials: GLSL ES 1.00 shader pairs (the desktop GL back end compiles them rewritten as GLSL
// 410 core, see glsl410.hpp). The layer supplies the uniforms "Projection" and "Model"
// (mat4) and the sampler "Texture" (the drawn texture, or white); vertex attributes are
// "position" (vec3), "texcoord" (vec2), "color0" (vec4, 0..1) and "normal" (vec4).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/types.hpp"
#include "platform/gfx/error.hpp"

namespace gfx {

enum class UniformType { Float1, Float2, Float3, Float4 };

struct UniformDesc {
  std::string name;
  UniformType type;
};

// The default pipeline: no blending, no depth test, all colour channels, triangles.
struct PipelineParams {
  bool alpha_blend = false;
  bool depth_test = false;
  bool depth_write = false;
};

struct MaterialParams {
  std::vector<UniformDesc> uniforms{};
  PipelineParams pipeline{};
};

class Material {
 public:
  struct Handle;
  Material() = default;
  explicit Material(std::shared_ptr<Handle> handle) : handle_(std::move(handle)) {}

  // Values stay until changed; unknown names are ignored.
  void set_uniform(std::string_view name, float value) const;
  void set_uniform(std::string_view name, Vec2 value) const;
  void set_uniform(std::string_view name, Vec3 value) const;
  void set_uniform(std::string_view name, Colour value) const;  // any vec4
  explicit operator bool() const { return handle_ != nullptr; }
  Handle* handle() const { return handle_.get(); }

 private:
  std::shared_ptr<Handle> handle_;
};

// Fails when a shader does not compile or the program does not link.
GfxResult<Material> load_material(std::string_view vertex_source, std::string_view fragment_source,
                                  const MaterialParams& params = {});

// Drawing goes through this material until the default one is used again.
void use_material(const Material& material);
// Vertex colour times texture, alpha-blended; depth-tested under a 3-D camera.
void use_default_material();

}  // namespace gfx
