#pragma once
// OpenGL ES 3.0 (Mesa's libGLESv2 through EGL).
#include <GLES3/gl3.h>
