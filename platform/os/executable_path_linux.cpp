#include <string_view>
#include <system_error>

#include "platform/os/process.hpp"

namespace os {

std::optional<std::filesystem::path> executable_path() {
  std::error_code error;
  auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || path.empty()) return std::nullopt;
  // Once the file has been replaced (a launcher upgrade renames over it) the kernel appends
  // " (deleted)"; the path the program was started from is still the one without it.
  constexpr std::string_view deleted = " (deleted)";
  const std::string& text = path.native();
  if (text.ends_with(deleted) && !std::filesystem::exists(path, error))
    return std::filesystem::path(text.substr(0, text.size() - deleted.size()));
  return path;
}

}  // namespace os
