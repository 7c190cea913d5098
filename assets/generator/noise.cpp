/*
 * Hashes integer lattice points with a seed into repeatable values and blends them into smooth
 * fields, summing octaves under different seeds. The noise functions hold no state, so their call
 * order is free; the generator's results depend on the calls before.
 */
#include "noise.hpp"

#include <cmath>

namespace artgen {

std::uint32_t hash(std::int32_t x, std::int32_t y, std::uint32_t seed) {
  std::uint32_t h = seed * 0x27d4eb2du;
  h ^= std::uint32_t(x) * 0x85ebca6bu;
  h = (h << 13) | (h >> 19);
  h ^= std::uint32_t(y) * 0xc2b2ae35u;
  h *= 0x9e3779b1u;
  h ^= h >> 16;
  h *= 0x7feb352du;
  h ^= h >> 15;
  h *= 0x846ca68bu;
  h ^= h >> 16;
  return h;
}

float hash01(std::int32_t x, std::int32_t y, std::uint32_t seed) {
  // Keeps the top 24 bits, which a float holds exactly, so the largest result is 16777215/16777216
  // and cannot round up to 1.
  return float(hash(x, y, seed) >> 8) * (1.0f / 16777216.0f);
}

namespace {
float fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }
}  // namespace

float value_noise(float x, float y, std::uint32_t seed) {
  // Floor, not truncation, keeps the fraction non-negative left of zero: x = -0.25 gives cell -1
  // and fraction 0.75.
  float fx = std::floor(x), fy = std::floor(y);
  auto ix = std::int32_t(fx), iy = std::int32_t(fy);
  float u = fade(x - fx), v = fade(y - fy);
  float a = hash01(ix, iy, seed), b = hash01(ix + 1, iy, seed);
  float c = hash01(ix, iy + 1, seed), d = hash01(ix + 1, iy + 1, seed);
  float top = a + (b - a) * u, bottom = c + (d - c) * u;
  return top + (bottom - top) * v;
}

float fbm(float x, float y, int octaves, std::uint32_t seed) {
  float sum = 0, weight = 0.5f, total = 0;
  for (int i = 0; i < octaves; ++i) {
    sum += weight * value_noise(x, y, seed + std::uint32_t(i) * 1013u);
    total += weight;
    // Rotating each octave a little hides the lattice.
    float nx = 1.6f * x - 1.2f * y, ny = 1.2f * x + 1.6f * y;
    x = nx + 17.3f, y = ny + 5.1f;
    weight *= 0.5f;
  }
  // Dividing by the summed weights, 0.9375 for four octaves, restores the range; octaves must be
  // at least 1.
  return sum / total;
}

float value_noise1(float x, std::uint32_t seed) {
  float fx = std::floor(x);
  auto ix = std::int32_t(fx);
  float u = fade(x - fx);
  float a = hash01(ix, 0, seed), b = hash01(ix + 1, 0, seed);
  return a + (b - a) * u;
}

float fbm1(float x, int octaves, std::uint32_t seed) {
  float sum = 0, weight = 0.5f, total = 0;
  for (int i = 0; i < octaves; ++i) {
    sum += weight * value_noise1(x, seed + std::uint32_t(i) * 7919u);
    total += weight;
    x = x * 2.03f + 3.7f;
    weight *= 0.5f;
  }
  return sum / total;
}

std::uint32_t Rng::next() {
  // PCG-XSH-RR: small and well mixed.
  std::uint64_t old = state_;
  state_ = old * 6364136223846793005ull + 1442695040888963407ull;
  auto xorshifted = std::uint32_t(((old >> 18u) ^ old) >> 27u);
  auto rot = std::uint32_t(old >> 59u);
  // The mask turns a left shift by 32, undefined when rot is 0, into a shift by 0.
  return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

}  // namespace artgen
