// The angle tables, filled on first use.
#include "model/circle.hpp"

#include <array>
#include <cmath>

#include "model/vector.hpp"

namespace model::circle {

namespace {

// Every circle of 1 … TABULATED steps, each with its closing step.
struct Tables {
  std::array<std::size_t, TABULATED + 1> start{};
  std::array<Step, (TABULATED + 1) * (TABULATED + 2) / 2> whole{}, half{};
  Tables() {
    std::size_t at = 0;
    for (std::size_t n = 1; n <= TABULATED; ++n) {
      start[n] = at;
      auto count = static_cast<float>(n);
      for (std::size_t k = 0; k <= n; ++k, ++at) {
        float theta = static_cast<float>(k) * TAU / count;
        float half_theta = (static_cast<float>(k) + 0.5f) * TAU / count;  // as in Steps::computed
        whole[at] = {std::sin(theta), std::cos(theta)};
        half[at] = {std::sin(half_theta), std::cos(half_theta)};
      }
    }
  }
};

const Tables& tables() {
  static const Tables instance;
  return instance;
}

}  // namespace

const Step* table(std::size_t n, bool half_steps) {
  if (n < 1 || n > TABULATED) return nullptr;
  const Tables& t = tables();
  return half_steps ? &t.half[t.start[n]] : &t.whole[t.start[n]];
}

Step Steps::computed(std::size_t k) const {
  float steps = half_ ? static_cast<float>(k) + 0.5f : static_cast<float>(k);
  float theta = steps * TAU / static_cast<float>(n_);
  return {std::sin(theta), std::cos(theta)};
}

}  // namespace model::circle
