#pragma once
// OpenGL ES 3 declarations for the layer's own files.
#include <GLES3/gl3.h>
