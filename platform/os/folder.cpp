#include "platform/os/folder.hpp"

#include <sys/stat.h>

#include <algorithm>

namespace os {

std::optional<std::vector<std::string>> sorted_names(const std::filesystem::path& folder) {
  std::error_code ec;
  std::vector<std::string> names;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    names.push_back(it->path().filename().string());
  if (ec) return std::nullopt;
  std::sort(names.begin(), names.end());
  return names;
}

bool real_folder(const std::filesystem::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace os
