// The launcher screen's own work per frame, in SDL's offscreen window at 1000 x 600:
//   FitSummary:     setting one story summary into lines (measuring only).
//   SubmitScreen/n: one whole screen::draw into the batch, without the driver (the batch is
//                   dropped), for the signed-out, working, ready and reader states.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <optional>

#include "front/geometry.hpp"
#include "hub/hub.hpp"
#include "platform/channel.hpp"
#include "bench/support/launcher_screen.hpp"
#include "platform/gfx/gfx.hpp"
#include "platform/gfx/renderer.hpp"
#include "screen/observatory.hpp"
#include "screen/screen.hpp"
#include "texts.hpp"

namespace {

std::optional<screen::Observatory> observatory;

void BM_FitSummary(benchmark::State& state) {
  const auto stories = hub::builtin_stories();
  for (auto _ : state)
    for (const auto& story : stories) benchmark::DoNotOptimize(screen::fit_lines(story.summary, observatory->sans(), 288));
}
BENCHMARK(BM_FitSummary)->Unit(benchmark::kMicrosecond);

void BM_SubmitScreen(benchmark::State& state) {
  auto [sender, receiver] = channel::make<hub::Update>();
  hub::Hub hub(std::move(receiver));
  hub.world = hub::Online{12, 100, 40};
  std::optional<screen::Progress> progress;
  std::optional<screen::Player> player;
  switch (state.range(0)) {
    case 1: progress = screen::Progress{texts::label_downloading_game, 0.64f}; break;
    case 2: player = screen::Player{"fennick", "0.1.19"}; break;
    case 3:
      player = screen::Player{"fennick", "0.1.19"};
      hub.reading = true;
      break;
    default: break;
  }
  const front::Geometry geometry = front::geometry(gfx::screen_width(), gfx::screen_height());
  const auto frame = [&] {
    screen::draw(hub, *observatory,
                 {.geometry = geometry, .progress = progress, .player = player, .panel_point = {-1000, -1000},
                  .mouse = {-1000, -1000}});
  };
  frame();  // glyphs rasterised once, as the launcher's warm-up does
  gfx::flush();
  for (auto _ : state) {
    frame();
    gfx::detail::renderer().discard();
  }
}
BENCHMARK(BM_SubmitScreen)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return bench::with_launcher_screen(argc, argv, "screen bench", observatory); }
