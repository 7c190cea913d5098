/*
 * Makes a uniquely named temporary folder and deletes it again in the process that made it, after
 * giving the owner full access to the folders inside. Two small helpers write and read whole
 * files.
 */
#include "temp_dir.hpp"

#include <stdlib.h>

#include <fstream>
#include <stdexcept>

#include "files.hpp"

namespace fs = std::filesystem;

namespace {

// remove_all cannot empty a folder without write permission (unless run as root).
void writable_again(const fs::path& root) {
  std::error_code ec;
  fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ec);
  // Each folder is opened up while it is the current entry, because the iterator goes down into it
  // only on the next increment and could not list it otherwise.
  for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
    if (it->is_directory(ec) && !it->is_symlink(ec)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
}

}  // namespace

TempDir::TempDir(std::string_view label) : owner_(::getpid()) {
  std::string pattern = (fs::temp_directory_path() / ("quillmere-" + std::string(label) + "-XXXXXX")).string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  if (::getpid() != owner_) return;
  writable_again(path_);
  std::error_code ec;
  fs::remove_all(path_, ec);
}

void write_text(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

std::string read_text(const fs::path& path) { return support::read_all(path); }
