// One frame of the launcher's kind: 50 facets (8-vertex meshes, one allocated per call as the
// theme does), 30 circles and 40 text runs, in SDL's offscreen window.
//   SubmitLauncherFrame: the layer's own CPU work, every drawing call into the batch, without
//                        the driver (the batch is dropped instead of drawn).
//   DrawLauncherFrame:   the same frame cleared, drawn and finished by the driver (llvmpipe here
//                        renders on the CPU), as a regression figure.
#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "bench/support/offscreen_window.hpp"
#include "platform/gfx/gfx.hpp"
#include "platform/gfx/renderer.hpp"

namespace {

const char* const LINES[] = {"World online", "128/500 players", "42 ms", "Launcher v1.0.16",
                             "LATEST NEWS", "Read patch notes", "Game v0.1.19    /    Up to date",
                             "Continue in your web browser"};
const std::uint16_t SIZES[] = {12, 13, 14, 15, 26, 34, 42};

void facet(float cut, float x, float y, float w, float h, std::uint32_t top, std::uint32_t bottom) {
  const float points[8][2] = {{x + cut, y}, {x + w - cut, y}, {x + w, y + cut}, {x + w, y + h - cut},
                              {x + w - cut, y + h}, {x + cut, y + h}, {x, y + h - cut}, {x, y + cut}};
  gfx::Mesh mesh;
  mesh.vertices.reserve(8);
  mesh.indices.reserve(18);
  for (const auto& p : points) {
    const float f = (p[1] - y) / h;
    auto channel = [&](int shift) {
      const float a = static_cast<float>((top >> shift) & 255), b = static_cast<float>((bottom >> shift) & 255);
      return static_cast<std::uint8_t>(a + f * (b - a));
    };
    mesh.vertices.push_back({{p[0], p[1], 0}, {0, 0}, {channel(16), channel(8), channel(0), 255}, {0, 0, 0, 0}});
  }
  for (std::uint16_t k = 1; k < 7; ++k) mesh.indices.insert(mesh.indices.end(), {0, k, std::uint16_t(k + 1)});
  gfx::draw_mesh(mesh);
}

void submit_frame() {
  const gfx::Camera2D panel{.zoom = {2.0f / 1000, 2.0f / 600}, .target = {500, 300}};
  gfx::set_camera(panel);
  for (int i = 0; i < 50; ++i)
    facet(9, 56 + float(i % 5) * 60, 200 + float(i / 5) * 30, 50, 24, 0xF7D690, 0x9D6939);
  for (int i = 0; i < 30; ++i) gfx::draw_circle(600 + float(i) * 12, 500, 4, gfx::Colour{1, 0.6f, 0.16f, 0.1f});
  for (int i = 0; i < 40; ++i)
    gfx::draw_text(LINES[i % 8], 56, 100 + float(i) * 12,
                   {.font_size = SIZES[i % 7], .font_scale = i % 7 >= 4 ? 0.5f : 1.0f, .colour = gfx::WHITE});
}

void draw_frame() {
  gfx::set_default_camera();
  gfx::clear_background(gfx::colour_bytes(20, 15, 36));
  submit_frame();
  gfx::set_default_camera();
  gfx::flush();
  glFinish();
}

void BM_SubmitLauncherFrame(benchmark::State& state) {
  draw_frame();  // glyphs rasterised once, as the launcher's warm-up does
  for (auto _ : state) {
    submit_frame();
    gfx::detail::renderer().discard();
  }
}
BENCHMARK(BM_SubmitLauncherFrame)->Unit(benchmark::kMicrosecond);

void BM_DrawLauncherFrame(benchmark::State& state) {
  draw_frame();
  for (auto _ : state) draw_frame();
  const int before = gfx::frame_stats().draw_calls;
  draw_frame();
  state.counters["draw_calls"] = gfx::frame_stats().draw_calls - before;
}
BENCHMARK(BM_DrawLauncherFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::in_offscreen_window(argc, argv, "gfx bench", [] { benchmark::RunSpecifiedBenchmarks(); });
}
