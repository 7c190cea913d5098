/*
 * Maps the first command-line argument to start-up choices by plain string tests, and turns the
 * screen's text sizes into glyph-cache sizes. Nothing here keeps state.
 */
#include "main/modes.hpp"

namespace app {

bool is_preview(std::string_view argument) { return argument.starts_with("--preview"); }

bool shows_splash(std::string_view argument) { return argument != resume_argument && !is_preview(argument); }

bool asks_delegate(std::string_view argument) { return argument.empty(); }

// Matches whole arguments, unlike is_preview, which tests the prefix: "--preview-studio" counts as
// a preview but gets nullptr here.
const char* screenshot_file(std::string_view argument) {
  if (argument == "--preview") return "target/launcher.png";
  if (argument == news_argument) return "target/news.png";
  if (argument == "--preview-ready") return "target/ready.png";
  if (argument == "--preview-error") return "target/login-error.png";
  if (argument == "--preview-update") return "target/updating.png";
  return nullptr;
}

bool splash_over(double t, bool pressed, bool any_key) { return t >= splash_length || pressed || any_key; }

// The array length is part of the return type, so adding a text size means changing the 10 here
// and in the header.
std::array<std::uint16_t, 10> warm_pixel_sizes(float display_scale) {
  constexpr std::array<float, 10> sizes{16, 17, 18, 19, 21, 22, 26, 29, 32, 42};
  std::array<std::uint16_t, 10> out{};
  for (std::size_t i = 0; i < sizes.size(); ++i) out[i] = front::display_pixel_size(sizes[i], display_scale);
  return out;
}

}  // namespace app
