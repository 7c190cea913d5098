/*
 * Compares paths by the file they lead to or, when the disk gives no answer, by their text alone.
 */
#include "updates/macos/paths.hpp"

#include <cstdlib>
#include <vector>

namespace updates::macos {
namespace {

namespace fs = std::filesystem;

// A trailing slash yields an empty last part, so "/A/./B/" and "/A/B" both become "/", "A", "B". A
// ".." is kept as it is, not resolved.
std::vector<fs::path> components(const fs::path& path) {
  std::vector<fs::path> out;
  for (const auto& part : path)
    if (!part.empty() && part != ".") out.push_back(part);
  return out;
}

}  // namespace

bool same_path(const fs::path& a, const fs::path& b) { return components(a) == components(b); }

bool same_file(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  bool same = fs::equivalent(a, b, ec);
  return ec ? same_path(a, b) : same;
}

std::optional<fs::path> user_applications() {
  const char* home = std::getenv("HOME");
  if (!home) return std::nullopt;
  return fs::path(home) / "Applications";
}

}  // namespace updates::macos
