// The launcher screen as it should look in one state, drawn offscreen with the real art and
// saved as a PNG: what the end-to-end test holds a picture of the real window against. Linked
// once per launcher build, as the status line shows the build.
//
//   e2e_reference_<build> OUT.png [--notice TEXT] [--world checking|online|unreachable|maintenance]
//                                 [--player NAME VERSION] [--progress LABEL]
#include <cstdio>
#include <string>

#include "platform/gfx/image.hpp"
#include "shots.hpp"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: e2e_reference OUT.png [--notice TEXT] [--world KIND] [--player NAME VERSION] [--progress LABEL]\n",
               stderr);
    return 2;
  }
  screen_test::State state{.name = "reference"};
  for (int i = 2; i < argc; ++i) {
    const std::string option = argv[i];
    const bool has_one = i + 1 < argc, has_two = i + 2 < argc;
    if (option == "--notice" && has_one) {
      state.notice = argv[++i];
    } else if (option == "--world" && has_one) {
      const std::string kind = argv[++i];
      if (kind == "online") state.world = hub::Online{12, 100, 1};
      else if (kind == "unreachable") state.world = hub::Unreachable{};
      else if (kind == "maintenance") state.world = hub::Maintenance{};
      else if (kind != "checking") return 2;
    } else if (option == "--player" && has_two) {
      state.player = screen::Player{argv[i + 1], argv[i + 2]};
      i += 2;
    } else if (option == "--progress" && has_one) {
      state.progress = screen::Progress{argv[++i], 0};
    } else {
      return 2;
    }
  }
  // Four samples, as the launcher draws its frames.
  const auto shots = screen_test::shoot({state}, 1000, 600, 4);
  if (shots.size() != 1 || !gfx::save_png(shots[0], argv[1])) {
    std::fputs("e2e_reference: nothing drawn\n", stderr);
    return 1;
  }
  return 0;
}
