#include "pictures.hpp"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <stdexcept>

#include "platform/os/process.hpp"
#include "support/temp_dir.hpp"

namespace e2e {

namespace fs = std::filesystem;

namespace {

// A pixel differs when one of its colour channels is this far off: the lighting's flicker moves
// the background by less, text that is there in one picture and not in the other by far more.
constexpr int channel_tolerance = 48;
// The expected drawing may differ in this many pixels (glows and motes that move).
constexpr int most_unlike_expected = 80;
// Every other drawing must differ in at least twice as many pixels, and this many more.
constexpr int least_gap = 20;

// The reference drawings of this process, removed when it ends.
class Drawings {
 public:
  const gfx::Image& get(const Reference& reference) {
    std::string key = reference.program;
    for (const auto& s : reference.state) key += '\n' + s;
    if (auto found = made_.find(key); found != made_.end()) return found->second;
    const fs::path file = folder_ / (std::to_string(made_.size()) + ".png");
    std::vector<std::string> args{file.string()};
    args.insert(args.end(), reference.state.begin(), reference.state.end());
    const auto status = os::run(reference.program, args);
    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    auto image = gfx::decode_png(bytes);
    if (!status || *status != 0 || !image) throw std::runtime_error("reference drawing failed: " + key);
    return made_.emplace(key, std::move(*image)).first->second;
  }

 private:
  TempDir folder_{"e2e-references"};
  std::map<std::string, gfx::Image> made_;
};

std::string describe(const Reference& reference) {
  std::string out;
  for (const auto& s : reference.state) out += (out.empty() ? "" : " ") + s;
  return out.empty() ? "(plain)" : out;
}

}  // namespace

int differing_pixels(const gfx::Image& a, const gfx::Image& b, Region region) {
  if (a.width < region.x + region.width || a.height < region.y + region.height || b.width != a.width ||
      b.height != a.height)
    return region.width * region.height;
  int differing = 0;
  for (int y = region.y; y < region.y + region.height; ++y)
    for (int x = region.x; x < region.x + region.width; ++x) {
      const std::size_t at = (static_cast<std::size_t>(y) * a.width + x) * 4;
      for (int c = 0; c < 3; ++c)
        if (std::abs(a.rgba[at + c] - b.rgba[at + c]) > channel_tolerance) {
          ++differing;
          break;
        }
    }
  return differing;
}

const gfx::Image& drawing(const Reference& reference) {
  static Drawings drawings;
  return drawings.get(reference);
}

std::string verdict(const gfx::Image& picture, const Check& check) {
  const int expected = differing_pixels(picture, drawing(check.expected), check.region);
  std::ostringstream report;
  report << check.what << ": " << expected << " pixels differ from " << describe(check.expected);
  bool passed = expected <= most_unlike_expected;
  for (const auto& other : check.others) {
    const int d = differing_pixels(picture, drawing(other), check.region);
    report << ", " << d << " from " << describe(other);
    if (d < 2 * expected + least_gap) passed = false;
  }
  return passed ? std::string() : report.str();
}

}  // namespace e2e
