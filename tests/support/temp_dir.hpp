#pragma once
// A fresh folder under the system's temporary folder, removed with everything in it when the
// value goes: also folders a test left read-only (an extracted bundle, a refused install root).
// Only the process that made it removes it, so a forked child that ends through exit() leaves
// its parent's folder alone.
#include <filesystem>
#include <string>
#include <string_view>

#include <unistd.h>

class TempDir {
 public:
  // The folder's name starts with "quillmere-<label>-", to tell whose a leftover is.
  explicit TempDir(std::string_view label = "test");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& p) const { return path_ / p; }

 private:
  std::filesystem::path path_;
  pid_t owner_;
};

// Writes a file (creating its folder), for building fixtures.
void write_text(const std::filesystem::path& path, const std::string& text);
std::string read_text(const std::filesystem::path& path);
