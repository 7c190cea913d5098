// The ready-to-play frame and its figure, in SDL's offscreen window at 1000 x 600 (llvmpipe
// renders on the CPU here, so the figures are regression figures for this machine only):
//   BuildFigure:  the figure's meshes for one moment (CPU only).
//   Portrait:     the hero step: motion, figure and lights drawn into the 784 x 784 target,
//                 finished by the driver.
//   ReadyFrame:   the hero step and one whole ready-state screen::draw (background, panels, texts),
//                 finished by the driver.
#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <optional>

#include "front/geometry.hpp"
#include "hub/hub.hpp"
#include "model/character.hpp"
#include "platform/channel.hpp"
#include "bench/support/launcher_screen.hpp"
#include "platform/gfx/gfx.hpp"
#include "screen/observatory.hpp"
#include "screen/screen.hpp"

namespace {

std::optional<screen::Observatory> observatory;

hub::Hub ready_hub() {
  auto [sender, receiver] = channel::make<hub::Update>();
  hub::Hub hub(std::move(receiver));
  hub.world = hub::Online{12, 100, 40};
  return hub;
}

// A tall hat, a spiral wand and robe style 3's gems: the most geometry a look makes.
appearance::Appearance busy_look() {
  appearance::Appearance look;
  look.hat_style = 1;
  look.robe_style = 3;
  look.hair_style = 5;
  look.wand = 4;
  return look;
}

void BM_BuildFigure(benchmark::State& state) {
  const appearance::Appearance look = busy_look();
  animation::Motion motion;
  motion.advance(-0.24f, 0.016f);
  float t = 1;
  for (auto _ : state) {
    auto figure = model::character::person(look, motion, t);
    benchmark::DoNotOptimize(figure.wand_tip);
    t += 1.0f / 60;
  }
}
BENCHMARK(BM_BuildFigure)->Unit(benchmark::kMicrosecond);

void BM_Portrait(benchmark::State& state) {
  hub::Hub hub = ready_hub();
  hub.look = busy_look();
  for (auto _ : state) {
    hub.pose_hero(std::chrono::steady_clock::now(), gfx::frame_time(), appearance::look);
    benchmark::DoNotOptimize(hub.render_portrait());
    gfx::flush();
    glFinish();
  }
}
BENCHMARK(BM_Portrait)->Unit(benchmark::kMillisecond);

void BM_ReadyFrame(benchmark::State& state) {
  hub::Hub hub = ready_hub();
  hub.look = busy_look();
  const std::optional<screen::Progress> progress;
  const std::optional<screen::Player> player = screen::Player{"fennick", "0.1.19"};
  const front::Geometry geometry = front::geometry(gfx::screen_width(), gfx::screen_height());
  const auto frame = [&] {
    hub.pose_hero(std::chrono::steady_clock::now(), gfx::frame_time(), appearance::look);
    screen::draw(hub, *observatory,
                 {.geometry = geometry, .progress = progress, .player = player, .panel_point = {-1000, -1000},
                  .mouse = {-1000, -1000}});
    gfx::flush();
    glFinish();
  };
  frame();  // glyphs rasterised once, as the launcher's warm-up does
  for (auto _ : state) frame();
}
BENCHMARK(BM_ReadyFrame)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::with_launcher_screen(argc, argv, "portrait bench", observatory); }
