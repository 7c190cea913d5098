/*
 * Compares paths either by their spelling or by what they resolve to on disk, and locates the
 * user's Applications folder.
 */
#include "updates/bundles/paths.hpp"

#include <vector>

#include "updates/home.hpp"

namespace updates::macos {
namespace {

namespace fs = std::filesystem;

// a/./b//c and a/b/c/ both give a, b, c; a ".." is kept, so a/../b differs from b.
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
  auto resolved_a = fs::canonical(a, ec);
  if (ec) return false;
  auto resolved_b = fs::canonical(b, ec);
  if (ec) return false;
  return resolved_a == resolved_b;
}

std::optional<fs::path> user_applications() {
  auto home = home_folder();
  if (!home) return std::nullopt;
  return *home / "Applications";
}

}  // namespace updates::macos
