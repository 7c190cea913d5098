/*
 * Loads the screen's fonts on a worker thread that first blocks on a promise for the display
 * scale. scale_known fulfils that promise and take collects the result, falling back to load_fonts
 * on the calling thread when there is no worker, no scale was told or the load threw.
 */
#include "main/fonts_ahead.hpp"

#include <exception>
#include <system_error>
#include <utility>

#include "main/modes.hpp"
#include "platform/gfx/text.hpp"

namespace app {

namespace {
void warm_default_font(float display_scale) {
  for (std::uint16_t size : warm_pixel_sizes(display_scale)) gfx::default_font().warm(printable_ascii, size);
}
}  // namespace

screen::Fonts load_fonts(float display_scale) {
  warm_default_font(display_scale);
  return screen::Fonts::load(display_scale);
}

FontsAhead::FontsAhead() {
  try {
    fonts_ = std::async(std::launch::async, [scale = scale_.get_future()]() mutable { return load_fonts(scale.get()); });
  } catch (const std::system_error&) {
    // no thread: take() loads them
  }
}

FontsAhead::~FontsAhead() {
  scale_ = std::promise<float>();  // an unset scale now reads as a broken promise
  if (fonts_.valid()) fonts_.wait();
}

void FontsAhead::scale_known(float display_scale) {
  // A second set_value on the same promise would throw, so later calls are dropped.
  if (told_) return;
  told_ = display_scale;
  scale_.set_value(display_scale);
}

screen::Fonts FontsAhead::take(float display_scale) {
  // Without a told scale the worker is still blocked, and get() would wait for ever.
  if (fonts_.valid() && told_) {
    try {
      screen::Fonts fonts = fonts_.get();
      if (*told_ != display_scale) {
        warm_default_font(display_scale);
        fonts.art.warm(display_scale);
      }
      return fonts;
    } catch (const std::exception&) {
      // the thread failed: load them here
    }
  }
  return load_fonts(display_scale);
}

}  // namespace app
