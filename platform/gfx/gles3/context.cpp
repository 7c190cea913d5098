#include "platform/gfx/context.hpp"

#include <SDL2/SDL.h>

namespace gfx::detail {

void set_context_hints() {
  // On X11 SDL would make the ES context through GLX, which first loads the driver and makes a
  // throwaway context only to read GLX's extensions; EGL gives the same context much sooner.
  SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
}

void set_context_attributes() {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
}

// ES 3 runs GLSL ES 1.00 as it is.
std::string shader_for_context(std::string_view es100_source, ShaderStage) { return std::string(es100_source); }

}  // namespace gfx::detail
