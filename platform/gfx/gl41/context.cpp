#include "platform/gfx/context.hpp"

#include <SDL2/SDL.h>

namespace gfx::detail {

// Desktop GL on X11 goes through GLX, as SDL does by default; macOS has no EGL at all.
void set_context_hints() { SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "0"); }

// Exactly what macOS grants: 4.1 core, forward-compatible. Drivers that give a newer version
// (Mesa gives 4.5) are still only used as 4.1 (see gl_api.hpp).
void set_context_attributes() {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
}

std::string shader_for_context(std::string_view es100_source, ShaderStage stage) {
  return glsl410_from_es100(es100_source, stage);
}

}  // namespace gfx::detail
