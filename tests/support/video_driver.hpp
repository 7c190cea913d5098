#pragma once
// The SDL video driver of the headless drawing tests. SDL's offscreen driver makes its contexts
// through EGL, which the desktop GL back end does not use: its tests draw into windows on an X
// server (Xvfb) instead.
namespace test_support {
#if defined(QUILLMERE_GL41)
inline constexpr const char* VIDEO_DRIVER = "x11";
#else
inline constexpr const char* VIDEO_DRIVER = "offscreen";
#endif
}  // namespace test_support
