// The art generator runs in every build: painting and encoding should take a second or two.
#include <benchmark/benchmark.h>

#include "icon.hpp"
#include "painting.hpp"
#include "png_encode.hpp"
#include "wordmark.hpp"

namespace {

using namespace artgen;

// Times the generator's paint functions and the PNG encoding in milliseconds, with each result
// handed to DoNotOptimize so the compiler cannot drop the work.
void PaintTerrace(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(paint_terrace());
}
BENCHMARK(PaintTerrace)->Unit(benchmark::kMillisecond);

void EncodeTerrace(benchmark::State& state) {
  // Painted once outside the loop, so the figure covers quantising and encoding but not the
  // painting.
  Canvas c = paint_terrace();
  for (auto _ : state) benchmark::DoNotOptimize(encode_png(c.width, c.height, 3, quantise_rgb(c, 1)));
}
BENCHMARK(EncodeTerrace)->Unit(benchmark::kMillisecond);

void PaintWordmark(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(paint_wordmark());
}
BENCHMARK(PaintWordmark)->Unit(benchmark::kMillisecond);

void PaintIcons(benchmark::State& state) {
  // One iteration paints all four sizes, so the time is their sum.
  for (auto _ : state)
    for (int size : {16, 32, 64, 128}) benchmark::DoNotOptimize(paint_icon(size));
}
BENCHMARK(PaintIcons)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
