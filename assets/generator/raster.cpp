/*
 * Reads, composites and finally quantises the float pictures, and splits row ranges over threads.
 * The dither is hashed from pixel, channel and seed rather than drawn from a running generator, so
 * the order of pixels does not matter.
 */
#include "raster.hpp"

#include <thread>

#include "noise.hpp"

namespace artgen {

Rgb Canvas::sample(float x, float y) const {
  // Pixel centres sit at half coordinates, so (0.5, 0.5) returns pixel (0, 0) unmixed.
  x = std::clamp(x - 0.5f, 0.0f, float(width - 1));
  y = std::clamp(y - 0.5f, 0.0f, float(height - 1));
  int x0 = int(x), y0 = int(y);
  int x1 = std::min(x0 + 1, width - 1), y1 = std::min(y0 + 1, height - 1);
  float fx = x - float(x0), fy = y - float(y0);
  Rgb top = mix(at(x0, y0), at(x1, y0), fx);
  Rgb bottom = mix(at(x0, y1), at(x1, y1), fx);
  return mix(top, bottom, fy);
}

void Layer::over(int x, int y, Rgb c, float a) {
  a = clamp01(a);
  if (a <= 0.0f) return;
  std::size_t i = index(x, y);
  float below = alpha[i];
  float out = a + below * (1.0f - a);
  if (out <= 0.0f) return;
  // Dividing by the combined alpha keeps the colour straight: 0.5 over 0.5 gives alpha 0.75, with
  // the new colour weighing two thirds.
  colour[i] = (c * a + colour[i] * (below * (1.0f - a))) * (1.0f / out);
  alpha[i] = out;
}

void parallel_rows(int y0, int y1, const std::function<void(int, int)>& body) {
  int threads = int(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
  // Rounds up so no row is left over: 10 rows on 4 threads make bands of 3, 3, 3 and 1.
  int band = (y1 - y0 + threads - 1) / threads;
  std::vector<std::thread> workers;
  for (int first = y0 + band; first < y1; first += band) workers.emplace_back(body, first, std::min(first + band, y1));
  body(y0, std::min(y0 + band, y1));
  // The body may refer to the caller's locals, so every band must finish before this returns.
  for (std::thread& t : workers) t.join();
}

namespace {

std::uint8_t dithered(float value, std::uint32_t seed, int x, int y, int channel) {
  float d = hash01(x, y, seed + std::uint32_t(channel) * 7919u) + hash01(x, y, seed + 104729u + std::uint32_t(channel)) - 1.0f;
  float v = std::floor(clamp01(value) * 255.0f + 0.5f + d);
  // Dither can push full white to 256, which would not fit the byte.
  return std::uint8_t(std::clamp(v, 0.0f, 255.0f));
}

}  // namespace

std::vector<std::uint8_t> quantise_rgb(const Canvas& canvas, std::uint32_t seed) {
  std::vector<std::uint8_t> out(std::size_t(canvas.width) * canvas.height * 3);
  std::size_t o = 0;
  for (int y = 0; y < canvas.height; ++y)
    for (int x = 0; x < canvas.width; ++x) {
      const Rgb& c = canvas.at(x, y);
      out[o++] = dithered(c.r, seed, x, y, 0);
      out[o++] = dithered(c.g, seed, x, y, 1);
      out[o++] = dithered(c.b, seed, x, y, 2);
    }
  return out;
}

std::vector<std::uint8_t> quantise_rgba(const Layer& layer, std::uint32_t seed) {
  std::vector<std::uint8_t> out(std::size_t(layer.width) * layer.height * 4);
  std::size_t o = 0;
  for (int y = 0; y < layer.height; ++y)
    for (int x = 0; x < layer.width; ++x) {
      std::size_t i = layer.index(x, y);
      float a = layer.alpha[i];
      // Alpha is rounded without dither, so fully clear and fully opaque areas stay even.
      std::uint8_t a8 = std::uint8_t(std::floor(clamp01(a) * 255.0f + 0.5f));
      if (a8 == 0) {
        out[o++] = 0, out[o++] = 0, out[o++] = 0, out[o++] = 0;
        continue;
      }
      const Rgb& c = layer.colour[i];
      out[o++] = dithered(c.r, seed, x, y, 0);
      out[o++] = dithered(c.g, seed, x, y, 1);
      out[o++] = dithered(c.b, seed, x, y, 2);
      out[o++] = a8;
    }
  return out;
}

}  // namespace artgen
