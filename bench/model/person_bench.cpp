// Building the whole figure, as every portrait frame does: time per build, the size of what
// it emits, and how many heap allocations it makes.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <vector>

#include <benchmark/benchmark.h>

#include "model/character.hpp"

namespace {

std::atomic<std::size_t> allocations{0};

using appearance::Appearance;
using model::character::Motion;

std::size_t indices_of(const model::Model& m) {
  std::size_t n = 0;
  for (const auto& mesh : m.meshes) n += mesh.indices.size();
  return n;
}

// Every combination of the choices that change the amount of geometry (colours only recolour).
std::vector<Appearance> every_shape() {
  std::vector<Appearance> looks;
  for (std::size_t hair = 0; hair < 6; ++hair)
    for (std::size_t robe = 0; robe < 4; ++robe)
      for (std::size_t hat = 0; hat < 5; ++hat)
        for (std::size_t wand = 0; wand < 5; ++wand) {
          Appearance look;
          look.hair_style = hair;
          look.robe_style = robe;
          look.hat_style = hat;
          look.wand = wand;
          looks.push_back(look);
        }
  return looks;
}

// The look with the most geometry.
Appearance heaviest() {
  Appearance best;
  std::size_t most = 0;
  for (const Appearance& look : every_shape()) {
    std::size_t n = indices_of(model::character::person(look, Motion{}, 0).model);
    if (n > most) {
      most = n;
      best = look;
    }
  }
  return best;
}

// The look that takes longest to build on this machine (hair fitting costs differ by style more
// than the vertex counts show): every combination's fastest of a few builds, then the slowest
// few again with more builds, so that one busy moment does not pick the look.
double fastest_build(const Appearance& look, int runs) {
  double best = 1e9;
  for (int run = 0; run < runs; ++run) {
    auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(model::character::person(look, Motion{}, 0.5f * static_cast<float>(run)).wand_tip);
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

Appearance slowest() {
  std::vector<std::pair<double, Appearance>> looks;
  for (const Appearance& look : every_shape()) looks.emplace_back(fastest_build(look, 3), look);
  std::sort(looks.begin(), looks.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  looks.resize(12);
  for (auto& [time, look] : looks) time = fastest_build(look, 40);
  return std::max_element(looks.begin(), looks.end(), [](const auto& a, const auto& b) { return a.first < b.first; })
      ->second;
}

void build(benchmark::State& state, const Appearance& look) {
  Motion motion;
  motion.heading = -0.24f;
  motion.lean = 0.1f;
  motion.sway = {0.01f, -0.005f, 0.02f};
  float time = 3.0f;
  std::size_t vertices = 0, indices = 0, meshes = 0, allocated = 0;
  for (auto _ : state) {
    std::size_t before = allocations.load(std::memory_order_relaxed);
    model::character::Figure figure = model::character::person(look, motion, time);
    allocated = allocations.load(std::memory_order_relaxed) - before;
    benchmark::DoNotOptimize(figure.wand_tip);
    vertices = indices = 0;
    meshes = figure.model.meshes.size();
    for (const auto& mesh : figure.model.meshes) {
      vertices += mesh.vertices.size();
      indices += mesh.indices.size();
    }
    time += 1.0f / 60;
  }
  state.counters["vertices"] = static_cast<double>(vertices);
  state.counters["indices"] = static_cast<double>(indices);
  state.counters["meshes"] = static_cast<double>(meshes);
  state.counters["allocations"] = static_cast<double>(allocated);
  state.SetLabel("hair " + std::to_string(look.hair_style) + ", robe " + std::to_string(look.robe_style) + ", hat " +
                 std::to_string(look.hat_style) + ", wand " + std::to_string(look.wand));
}

void default_look(benchmark::State& state) { build(state, Appearance{}); }
void heaviest_look(benchmark::State& state) {
  static const Appearance look = heaviest();
  build(state, look);
}
void slowest_look(benchmark::State& state) {
  static const Appearance look = slowest();
  build(state, look);
}

// On a shared machine the fastest of several repetitions (--benchmark_repetitions) is the
// steadiest figure.
double fastest(const std::vector<double>& times) { return *std::min_element(times.begin(), times.end()); }

BENCHMARK(default_look)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", fastest);
BENCHMARK(heaviest_look)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", fastest);
BENCHMARK(slowest_look)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", fastest);

}  // namespace

// Counting every allocation of the program; the figure's are those made during a build.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

BENCHMARK_MAIN();
