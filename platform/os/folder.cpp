/*
 * Lists folders in an order that does not depend on the file system, and tells real folders from
 * links to them. Both listings sort by name and return nothing when reading stops on an error, so
 * a caller does not take part of a folder for the whole.
 */
#include "platform/os/folder.hpp"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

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

std::optional<std::vector<FolderEntry>> sorted_entries(const std::filesystem::path& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return std::nullopt;
  std::vector<FolderEntry> entries;
  for (;;) {
    // readdir returns null both at the end and on an error; only errno, cleared before each call,
    // tells them apart.
    errno = 0;
    const dirent* item = ::readdir(dir);
    if (!item) break;
    const std::string_view name = item->d_name;
    if (name == "." || name == "..") continue;
    using enum FolderEntry::Kind;
    // File systems that do not fill in d_type give `unknown`, and so do sockets and devices.
    const FolderEntry::Kind kind = item->d_type == DT_DIR ? folder : item->d_type == DT_REG ? regular
                                   : item->d_type == DT_LNK ? link : unknown;
    entries.push_back({std::string(name), kind});
  }
  const bool whole = errno == 0;
  ::closedir(dir);
  if (!whole) return std::nullopt;
  std::sort(entries.begin(), entries.end(), [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  return entries;
}

bool real_folder(const std::filesystem::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace os
