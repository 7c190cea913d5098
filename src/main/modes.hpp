#pragma once
// What the first command-line argument asks of the window task, and the few fixed numbers of
// its start-up. Pure functions of their arguments.
#include <array>
#include <cstdint>
#include <string_view>

#include "front/glyph_cache.hpp"

namespace app {

// Any argument that begins with "--preview" is a screenshot run.
bool is_preview(std::string_view argument);
// The studio splash is played unless a ticket is handed over or a screenshot is taken.
bool shows_splash(std::string_view argument);
// Only a plain start may hand over to a newer installed launcher.
bool asks_delegate(std::string_view argument);

inline constexpr std::string_view resume_argument = "--resume";
inline constexpr std::string_view studio_argument = "--preview-studio";
inline constexpr std::string_view news_argument = "--preview-news";

// The screen's screenshot file for the argument, relative to the working directory; nullptr
// when the argument names none (the splash's own picture is `studio_screenshot`).
const char* screenshot_file(std::string_view argument);
inline constexpr const char* studio_screenshot = "target/kestrine.png";
inline constexpr double studio_screenshot_time = 1.22;

// The splash ends at 2.1 s less one single-precision epsilon, or on a click or any key.
inline constexpr double splash_length = 2.0999997854;
bool splash_over(double t, bool pressed, bool any_key);

// A screenshot run waits this long for the first world status before it takes its picture.
inline constexpr double preview_status_wait = 5.0;

// The characters of the default font's glyph cache.
using front::printable_ascii;

// The glyph-cache pixel sizes of every text size the screen uses at this display scale.
std::array<std::uint16_t, 10> warm_pixel_sizes(float display_scale);

}  // namespace app
