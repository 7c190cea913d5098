// Writes every screen state as a PNG for looking at: screen_gallery [WIDTHxHEIGHT] [folder].
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/gfx/draw.hpp"
#include "platform/gfx/image.hpp"
#include "shots.hpp"
#include "studio/studio.hpp"

int main(int argc, char** argv) {
  int w = 1000, h = 600;
  // Both numbers must be read: "800" alone gives one and ends with status 2. Status 1 means that
  // drawing or saving failed.
  if (argc > 1 && std::sscanf(argv[1], "%dx%d", &w, &h) != 2) return 2;
  const std::filesystem::path folder = argc > 2 ? argv[2] : "target";
  std::filesystem::create_directories(folder);
  const auto states = screen_test::gallery();
  const auto images = screen_test::shoot(states, w, h);
  if (images.size() != states.size()) return 1;
  for (std::size_t i = 0; i < states.size(); ++i) {
    const auto path = folder / (states[i].name + "-" + std::to_string(w) + "x" + std::to_string(h) + ".png");
    if (!gfx::save_png(images[i], path)) return 1;
    std::printf("%s\n", path.c_str());
  }
  const double splash_times[] = {0.25, 0.5, 1.22, 1.9};
  std::vector<gfx::Image> splash;
  screen_test::in_window(w, h, [&] {
    for (double t : splash_times) {
      // Each frame is read back right after it is drawn and before the next draw replaces it.
      // Saving waits until the window is done with.
      studio::draw(t);
      splash.push_back(gfx::read_screen());
    }
  });
  for (std::size_t i = 0; i < splash.size(); ++i) {
    // std::to_string gives six decimals, so the first four characters keep two of them: 0.25
    // becomes "0.250000" and then "0.25", and 1.9 becomes "1.90".
    const auto path = folder / ("studio-" + std::to_string(splash_times[i]).substr(0, 4) + "-" + std::to_string(w) +
                                "x" + std::to_string(h) + ".png");
    if (!gfx::save_png(splash[i], path)) return 1;
    std::printf("%s\n", path.c_str());
  }
  return 0;
}
