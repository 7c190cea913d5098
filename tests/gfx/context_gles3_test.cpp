// The ES back end's context: OpenGL ES 3.
#include <gtest/gtest.h>

#include <string>

#include "platform/gfx/gl.hpp"

TEST(GfxContext, IsAnEs3Context) {
  const std::string version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  EXPECT_TRUE(version.starts_with("OpenGL ES 3.")) << version;
}
