#pragma once
// The GL declarations of this build's back end (QUILLMERE_GL in CMake), for the layer's own files.
#if defined(QUILLMERE_GL41)
#include "platform/gfx/gl41/gl_api.hpp"
#else
#include "platform/gfx/gles3/gl_api.hpp"
#endif

namespace gfx::detail {

// A new 2-D texture holding these pixels (rows without padding; none leaves it blank), sampled
// the way the layer samples every texture it makes: linear, clamped to the edges. Left bound.
inline GLuint new_texture(GLint internal_format, int width, int height, GLenum format, const void* pixels) {
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, internal_format, width, height, 0, format, GL_UNSIGNED_BYTE, pixels);
  return name;
}

}  // namespace gfx::detail
