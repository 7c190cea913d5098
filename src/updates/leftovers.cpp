#include "updates/leftovers.hpp"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/os/atomic_file.hpp"
#include "platform/os/parallel.hpp"

namespace updates {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view stage_prefix = ".quillmere-update-";

bool all_of(std::string_view text, std::string_view allowed) {
  return !text.empty() && text.find_first_not_of(allowed) == std::string_view::npos;
}

// "<pid>" or "<pid>-<hex>", as this and earlier launchers wrote them.
bool is_tag(std::string_view text) {
  auto dash = text.find('-');
  if (dash == std::string_view::npos) return all_of(text, "0123456789");
  return all_of(text.substr(0, dash), "0123456789") && all_of(text.substr(dash + 1), "0123456789abcdef");
}

bool is_stage_name(std::string_view name) {
  return name.starts_with(stage_prefix) && is_tag(name.substr(stage_prefix.size()));
}

template <typename Wanted>
void remove_matching(const fs::path& folder, Wanted wanted) {
  std::error_code ec;
  for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    if (wanted(it->path().filename().string(), *it)) remove_tree(it->path());
  }
}

}  // namespace

std::string process_tag() { return os::process_tag(); }

void remove_stale_stages(const fs::path& folder) {
  remove_matching(folder, [](const std::string& name, const fs::directory_entry&) { return is_stage_name(name); });
}

void remove_stale_temporaries(const fs::path& folder) { os::remove_temporaries(folder, os::Leftovers::all); }

void remove_tree(const fs::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return;
  if (!S_ISDIR(st.st_mode)) {
    ::unlink(path.c_str());
    return;
  }
  // Folders are opened up as they are met, before the walk goes into them; what they hold is
  // removed on several threads (a bundle is thousands of small files), the folders last,
  // deepest first.
  std::vector<std::string> folders{path.string()};
  std::vector<std::string> others;
  ::chmod(path.c_str(), (st.st_mode & 07777) | S_IRWXU);
  for (std::size_t next = 0; next < folders.size(); ++next) {
    DIR* dir = ::opendir(folders[next].c_str());
    if (!dir) continue;
    while (const dirent* item = ::readdir(dir)) {
      const std::string_view name = item->d_name;
      if (name == "." || name == "..") continue;
      std::string child = folders[next] + "/" + item->d_name;
      // Read as far as it goes (unlike os::sorted_entries, which wants the whole listing): what
      // can be removed is. A folder's mode is needed anyway, so lstat tells the unknown kinds.
      const bool maybe_folder = item->d_type == DT_DIR || item->d_type == DT_UNKNOWN;
      if (maybe_folder && ::lstat(child.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        ::chmod(child.c_str(), (st.st_mode & 07777) | S_IRWXU);
        folders.push_back(std::move(child));
      } else {
        others.push_back(std::move(child));
      }
    }
    ::closedir(dir);
  }
  os::for_each_index(others.size(), os::file_workers(),
                     [&](std::size_t, std::size_t i) { ::unlink(others[i].c_str()); });
  for (auto it = folders.rbegin(); it != folders.rend(); ++it) ::rmdir(it->c_str());
}

}  // namespace updates
