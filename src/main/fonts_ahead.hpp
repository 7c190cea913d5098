#pragma once
// The screen's fonts, and the default font's glyphs, prepared on a thread of their own while
// the window and its graphics context open: the thread starts as soon as the new window tells
// its display scale, long before the driver has made the context.
#include <future>
#include <optional>

#include "screen/observatory.hpp"

namespace app {

class FontsAhead {
 public:
  // Starts the thread; `started()` is false when none could be made.
  FontsAhead();
  // Breaks the wait of a thread that never heard the scale, then waits for it to end.
  ~FontsAhead();
  FontsAhead(const FontsAhead&) = delete;
  FontsAhead& operator=(const FontsAhead&) = delete;

  bool started() const { return fonts_.valid(); }
  // From the window's `opened` call, at most once.
  void scale_known(float display_scale);
  // Waits for the fonts; once only. Loads them here when the thread could not, and warms
  // them again when the window's display scale has changed since it opened.
  screen::Fonts take(float display_scale);

 private:
  std::optional<float> told_;
  std::promise<float> scale_;
  std::future<screen::Fonts> fonts_;
};

// The screen's fonts, with the default font's and the sans fonts' glyphs pre-rendered for this
// display scale, loaded here and now.
screen::Fonts load_fonts(float display_scale);

}  // namespace app
