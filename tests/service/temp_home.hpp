#pragma once
// HOME of the test process points at a fresh folder while a TempHome lives.
#include <filesystem>
#include <optional>
#include <string>

#include "support/temp_dir.hpp"

class TempHome {
 public:
  TempHome();
  ~TempHome();
  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;
  const std::filesystem::path& path() const { return dir_.path(); }
  // The install root under this HOME: Library/Application Support/Quillmere/installed/macos-arm64
  std::filesystem::path root() const;

 private:
  TempDir dir_;
  std::optional<std::string> previous_;
};
