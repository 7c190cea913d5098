#include "updates/macos/paths.hpp"

#include <sys/stat.h>

#include <vector>

#include "updates/home.hpp"

namespace updates::macos {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> components(const fs::path& path) {
  std::vector<fs::path> out;
  for (const auto& part : path)
    if (!part.empty() && part != ".") out.push_back(part);
  return out;
}

}  // namespace

bool real_folder(const fs::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool same_path(const fs::path& a, const fs::path& b) { return components(a) == components(b); }

bool same_file(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  bool same = fs::equivalent(a, b, ec);
  return ec ? same_path(a, b) : same;
}

std::optional<fs::path> user_applications() {
  auto home = home_folder();
  if (!home) return std::nullopt;
  return *home / "Applications";
}

}  // namespace updates::macos
