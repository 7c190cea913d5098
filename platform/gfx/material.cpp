/*
 * Builds GL programs from shader pairs and keeps each in a shared handle together with its uniform
 * locations, pipeline settings and uniform values. Setting a uniform only changes the copy in the
 * handle and makes no GL call here; the renderer is told of the change and of which material to
 * draw with. A handle also records the generation of the context it was made in, which decides
 * whether its program may still be deleted.
 */
#include "platform/gfx/material.hpp"

#include <string>

#include "platform/gfx/context.hpp"
#include "platform/gfx/gl.hpp"
#include "platform/gfx/handles.hpp"
#include "platform/gfx/renderer.hpp"
#include "platform/gfx/state.hpp"

namespace gfx {

namespace detail {

namespace {
GLuint compile(GLenum kind, std::string_view es100_source) {
  // Held in a local because text points into it until glShaderSource has copied the characters.
  const std::string source =
      shader_for_context(es100_source, kind == GL_VERTEX_SHADER ? ShaderStage::Vertex : ShaderStage::Fragment);
  const GLuint shader = glCreateShader(kind);
  const char* text = source.data();
  const auto length = static_cast<GLint>(source.size());
  glShaderSource(shader, 1, &text, &length);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}
}  // namespace

std::uint32_t build_program(std::string_view vertex_source, std::string_view fragment_source) {
  const GLuint vertex = compile(GL_VERTEX_SHADER, vertex_source);
  // A failed vertex shader skips the fragment shader, so at most the vertex shader is left to
  // delete below.
  const GLuint fragment = vertex ? compile(GL_FRAGMENT_SHADER, fragment_source) : 0;
  if (!vertex || !fragment) {
    if (vertex) glDeleteShader(vertex);
    return 0;
  }
  const GLuint program = glCreateProgram();
  glAttachShader(program, vertex);
  glAttachShader(program, fragment);
  // Bindings take effect at link time, so they must precede glLinkProgram.
  glBindAttribLocation(program, 0, "position");
  glBindAttribLocation(program, 1, "texcoord");
  glBindAttribLocation(program, 2, "color0");
  glBindAttribLocation(program, 3, "normal");
  glLinkProgram(program);
  // The attached shaders are only marked for deletion here; GL frees them once the program is
  // gone.
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    glDeleteProgram(program);
    return 0;
  }
  return program;
}

}  // namespace detail

Material::Handle::~Handle() {
  // A program name means something only in the context that made it; in a later one the same
  // number could belong to another program.
  if (program != 0 && detail::context_alive(generation)) glDeleteProgram(program);
}

GfxResult<Material> load_material(std::string_view vertex_source, std::string_view fragment_source,
                                  const MaterialParams& params) {
  if (!detail::window_state().context) return fail(Error::no_context);
  const GLuint program = detail::build_program(vertex_source, fragment_source);
  if (program == 0) return fail(Error::shader_failed);
  auto handle = std::make_shared<Material::Handle>();
  handle->program = program;
  handle->generation = detail::window_state().generation;
  handle->projection = glGetUniformLocation(program, "Projection");
  handle->model = glGetUniformLocation(program, "Model");
  handle->texture = glGetUniformLocation(program, "Texture");
  handle->pipeline = params.pipeline;
  for (const auto& uniform : params.uniforms) {
    Material::Handle::Uniform u;
    u.name = uniform.name;
    u.type = uniform.type;
    // The location is -1 when the linked program has no such active uniform, for example one the
    // compiler removed as unused. That is not an error: GL ignores values set at -1.
    u.location = glGetUniformLocation(program, uniform.name.c_str());
    handle->uniforms.push_back(std::move(u));
  }
  return Material(std::move(handle));
}

namespace {
void store(const Material& material, std::string_view name, std::initializer_list<float> values) {
  Material::Handle* handle = material.handle();
  if (!handle) return;
  for (auto& uniform : handle->uniforms) {
    if (uniform.name != name) continue;
    // Called before the value is overwritten, so the renderer still finds the old one in the
    // handle. It is called even when the new value is equal.
    detail::renderer().uniform_changing(handle);
    int i = 0;
    for (float v : values) uniform.value[i++] = v;
    return;
  }
}
}  // namespace

void Material::set_uniform(std::string_view name, float value) const { store(*this, name, {value}); }
void Material::set_uniform(std::string_view name, Vec2 value) const { store(*this, name, {value.x, value.y}); }
void Material::set_uniform(std::string_view name, Vec3 value) const {
  store(*this, name, {value.x, value.y, value.z});
}
void Material::set_uniform(std::string_view name, Colour value) const {
  store(*this, name, {value.r, value.g, value.b, value.a});
}

void use_material(const Material& material) { detail::renderer().set_material(material); }
// A material without a handle stands for the default one.
void use_default_material() { detail::renderer().set_material(Material()); }

}  // namespace gfx
