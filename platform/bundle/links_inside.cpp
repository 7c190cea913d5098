#include "platform/bundle/links_inside.hpp"

#include <algorithm>

namespace bundle {

namespace fs = std::filesystem;

bool links_stay_inside(const fs::path& root) {
  std::error_code ec;
  fs::path base = fs::canonical(root, ec);
  if (ec) return false;
  fs::recursive_directory_iterator it(base, fs::directory_options::none, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    if (!it->is_symlink(ec)) continue;
    // Resolved from the link's own folder: a link whose last part is missing is not followed
    // by weakly_canonical, and would pass wherever the rest of its target led.
    fs::path target = fs::read_symlink(it->path(), ec);
    if (ec) return false;
    fs::path resolved = fs::weakly_canonical(it->path().parent_path() / target, ec);
    if (ec) return false;
    auto [stop, rest] = std::mismatch(base.begin(), base.end(), resolved.begin(), resolved.end());
    if (stop != base.end()) return false;
  }
  return !ec;
}

}  // namespace bundle
