/*
 * Walks the tree and turns each entry into one string, so that comparing two maps shows entries
 * added, removed or changed.
 */
#include "folder_snapshot.hpp"

#include <sys/stat.h>

#include <fstream>
#include <iterator>

namespace test_support {

Snapshot snapshot(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  Snapshot out;
  for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
    struct stat st {};
    ::lstat(it->path().c_str(), &st);
    std::string entry = std::to_string(st.st_mode) + " ";
    if (S_ISLNK(st.st_mode)) {
      // The link's own target text is kept, so pointing it elsewhere shows even if both targets
      // have equal content.
      entry += fs::read_symlink(it->path()).string();
    } else if (S_ISREG(st.st_mode)) {
      std::ifstream in(it->path(), std::ios::binary);
      entry.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    out[fs::relative(it->path(), folder).string()] = entry;
  }
  return out;
}

}  // namespace test_support
