#pragma once
// How the graphics layer fails; nothing here is shown to the player.
#include "platform/result.hpp"

namespace gfx {

enum class Error {
  unreadable_picture,   // not a PNG the decoder takes, or too large
  unencodable_picture,  // pixels that do not match the picture's size
  unsaved_picture,      // the file could not be written
  unreadable_font,      // not a scalable face FreeType reads
  no_context,           // there is no window to draw with
  shader_failed,        // a shader did not compile or the program did not link
};

template <typename T>
using GfxResult = Result<T, Error>;

}  // namespace gfx
