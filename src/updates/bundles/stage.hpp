#pragma once
// The staging folder of one install step: ".quillmere-update-<process tag>" inside a parent
// folder, holding the downloaded archive "update.zip" and what it unpacked to. Removed with
// everything in it (read-only folders too) when its owner drops it.
#include <cstdint>
#include <filesystem>
#include <span>

#include "platform/result.hpp"
#include "updates/bundles/tools.hpp"

namespace updates::macos {

class Stage {
 public:
  // Creates the folder (mode 0700; the parent must exist and the folder must not), writes the
  // archive into it and unpacks it there. Refused when the folder cannot be created,
  // disk_refused when the archive or what it unpacks to cannot be written, bad_archive when it
  // does not unpack.
  static Result<Stage, ToolError> extract(const std::filesystem::path& parent, std::span<const std::uint8_t> archive);

  // The same folder, empty, for a bundle built file by file (delta updates); refused when it
  // cannot be created.
  static Result<Stage, ToolError> create(const std::filesystem::path& parent);

  Stage(Stage&& other) noexcept;
  Stage& operator=(Stage&& other) noexcept;
  Stage(const Stage&) = delete;
  Stage& operator=(const Stage&) = delete;
  ~Stage();

  const std::filesystem::path& path() const { return path_; }

  // Leaves the folder where it is when the owner drops it: it holds the only copy of something.
  void keep();
  std::filesystem::path operator/(const std::filesystem::path& p) const { return path_ / p; }

 private:
  explicit Stage(std::filesystem::path path) : path_(std::move(path)) {}
  void remove();
  std::filesystem::path path_;  // empty once moved from
};

}  // namespace updates::macos
