#pragma once
// Deterministic randomness: integer hashes, value noise and a small generator. No library
// randomness and no seeds from the clock, so every run paints the same pixels.
#include <cstdint>

namespace artgen {

std::uint32_t hash(std::int32_t x, std::int32_t y, std::uint32_t seed);
// Uniform in [0, 1).
float hash01(std::int32_t x, std::int32_t y, std::uint32_t seed);
// Smooth lattice noise in [0, 1).
float value_noise(float x, float y, std::uint32_t seed);
// Sum of `octaves` layers of value noise, each twice as fine and half as strong; in [0, 1).
float fbm(float x, float y, int octaves, std::uint32_t seed);
// One-dimensional forms.
float value_noise1(float x, std::uint32_t seed);
float fbm1(float x, int octaves, std::uint32_t seed);

class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
  std::uint32_t next();
  float uniform() { return float(next() >> 8) * (1.0f / 16777216.0f); }
  float range(float lo, float hi) { return lo + (hi - lo) * uniform(); }
  int below(int n) { return int(next() % std::uint32_t(n)); }

 private:
  std::uint64_t state_;
};

}  // namespace artgen
