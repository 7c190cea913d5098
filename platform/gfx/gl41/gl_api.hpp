#pragma once
// Desktop OpenGL 4.1 core, what macOS offers. Elsewhere the header declares up to 4.6: the
// versions after 4.1 are marked as already seen, so their functions and names do not compile
// here either (and the dispatch library exports no extension entry points to fall back on).
#if defined(__APPLE__)
#define GL_SILENCE_DEPRECATION
#include <OpenGL/gl3.h>
#else
#define GL_GLEXT_PROTOTYPES 1
#define GL_VERSION_4_2 1
#define GL_VERSION_4_3 1
#define GL_VERSION_4_4 1
#define GL_VERSION_4_5 1
#define GL_VERSION_4_6 1
#include <GL/glcorearb.h>
#endif
