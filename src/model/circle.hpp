#pragma once
// Sines and cosines of the angle steps every primitive walks around its axis, computed once
// with the very expressions the primitives would use: k·2π/n for whole steps and
// (k + 0.5)·2π/n for the half-steps of prisms.
#include <cstddef>

namespace model::circle {

struct Step {
  float sin, cos;
};

// Circles up to this many steps are tabulated; larger ones are computed when asked.
inline constexpr std::size_t TABULATED = 64;

// The table of a circle of n steps, k = 0 … n, or nullptr beyond TABULATED.
const Step* table(std::size_t n, bool half_steps);

// The steps of a circle of n: whole steps k·2π/n, or half steps (k + 0.5)·2π/n.
class Steps {
 public:
  Steps(std::size_t n, bool half_steps = false) : n_(n), half_(half_steps), table_(table(n, half_steps)) {}
  Step operator[](std::size_t k) const { return table_ ? table_[k] : computed(k); }

 private:
  Step computed(std::size_t k) const;
  std::size_t n_;
  bool half_;
  const Step* table_;
};

}  // namespace model::circle
