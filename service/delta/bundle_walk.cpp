/*
 * Lists a bundle folder by recursion and reads single files from it with a size limit. Symbolic
 * links are recorded with their target and never followed during the descent, so a link to a
 * folder is one entry.
 */
#include "service/delta/bundle_walk.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "platform/os/folder.hpp"
#include "platform/os/regular_file.hpp"

namespace service::delta {
namespace {

namespace fs = std::filesystem;

// `rel` is empty or ends in "/", so a name can be appended as it is. An empty folder leaves no
// entry.
bool walk(const fs::path& root, const std::string& rel, std::vector<Walked>& out) {
  auto names = os::sorted_names(rel.empty() ? root : root / rel);
  if (!names) return false;
  for (const std::string& name : *names) {
    std::string path = rel + name;
    struct stat st {};
    if (::lstat((root / path).c_str(), &st) != 0) return false;
    if (S_ISDIR(st.st_mode)) {
      if (!walk(root, path + "/", out)) return false;
    } else if (S_ISREG(st.st_mode)) {
      out.push_back({path, false, static_cast<unsigned>(st.st_mode & 07777), {}});
    } else if (S_ISLNK(st.st_mode)) {
      std::error_code ec;
      auto target = fs::read_symlink(root / path, ec);
      if (ec) return false;
      out.push_back({path, true, static_cast<unsigned>(st.st_mode & 07777), target.string()});
    } else {
      // A socket, pipe or device fails the whole walk, since an entry can describe only a file or
      // a link.
      return false;
    }
  }
  return true;
}

}  // namespace

std::optional<std::vector<Walked>> walk_bundle(const fs::path& bundle) {
  std::vector<Walked> out;
  if (!walk(bundle, "", out)) return std::nullopt;
  // Sorting each folder's names is not enough: the descent yields "a/c" before "a-b", but as whole
  // paths "a-b" comes first, '-' being less than '/'.
  std::sort(out.begin(), out.end(), [](const Walked& a, const Walked& b) { return a.path < b.path; });
  return out;
}

std::optional<std::vector<std::uint8_t>> read_bytes(const fs::path& file, std::uint64_t limit) {
  auto text = os::read_regular(file, static_cast<std::size_t>(limit), os::Links::refuse);
  if (!text) return std::nullopt;
  return std::vector<std::uint8_t>(text->begin(), text->end());
}

}  // namespace service::delta
