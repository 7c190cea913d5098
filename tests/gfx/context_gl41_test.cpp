// The desktop back end's context: asked for as macOS grants it, 4.1 core and forward-compatible.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <string>

#include "platform/gfx/gl.hpp"

TEST(GfxContext, IsA41CoreForwardCompatibleContext) {
  int major = 0, minor = 0, profile = 0, flags = 0;
  SDL_GL_GetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, &major);
  SDL_GL_GetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, &minor);
  SDL_GL_GetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, &profile);
  SDL_GL_GetAttribute(SDL_GL_CONTEXT_FLAGS, &flags);
  EXPECT_EQ(major, 4);
  EXPECT_EQ(minor, 1);
  EXPECT_EQ(profile, SDL_GL_CONTEXT_PROFILE_CORE);
  EXPECT_EQ(flags, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);

  // What the driver made: at least 4.1 (Mesa gives 4.5), core, forward-compatible.
  GLint made_major = 0, made_minor = 0, made_profile = 0, made_flags = 0;
  glGetIntegerv(GL_MAJOR_VERSION, &made_major);
  glGetIntegerv(GL_MINOR_VERSION, &made_minor);
  glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &made_profile);
  glGetIntegerv(GL_CONTEXT_FLAGS, &made_flags);
  EXPECT_GE(made_major * 10 + made_minor, 41);
  EXPECT_TRUE(made_profile & GL_CONTEXT_CORE_PROFILE_BIT);
  EXPECT_TRUE(made_flags & GL_CONTEXT_FLAG_FORWARD_COMPATIBLE_BIT);
  const std::string version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  EXPECT_FALSE(version.starts_with("OpenGL ES")) << version;
  // Made through GLX on X11, as on a desktop without EGL.
  EXPECT_STREQ(SDL_GetCurrentVideoDriver(), "x11");
}
