/*
 * Ties a staging folder's life to path_: while it is not empty, this object removes the folder
 * when it goes. extract starts with create, so a failed write or unzip takes the folder along with
 * the local stage.
 */
#include "updates/bundles/stage.hpp"

#include <sys/stat.h>

#include <string>
#include <utility>

#include "updates/atomic_write.hpp"
#include "updates/leftovers.hpp"
#include "updates/bundles/tools.hpp"

namespace updates::macos {
namespace {

namespace fs = std::filesystem;

}  // namespace

Result<Stage, ToolError> Stage::extract(const fs::path& parent, std::span<const std::uint8_t> archive) {
  auto stage = create(parent);
  TRY(stage);
  fs::path zip = *stage / "update.zip";
  if (!atomic_write(zip, archive, false)) return fail(ToolError::disk_refused);
  auto unzipped = unzip(zip, stage->path());
  TRY(unzipped);
  return std::move(*stage);
}

Result<Stage, ToolError> Stage::create(const fs::path& parent) {
  fs::path dir = parent / (".quillmere-update-" + process_tag());
  // c_str() ends at a NUL byte, so mkdir would make a folder of another name.
  if (dir.native().find('\0') != std::string::npos || ::mkdir(dir.c_str(), 0700) != 0)
    return fail(ToolError::refused);
  return Stage(dir);
}

Stage::Stage(Stage&& other) noexcept : path_(std::exchange(other.path_, {})) {}

Stage& Stage::operator=(Stage&& other) noexcept {
  if (this != &other) {
    // The folder held so far goes first; overwriting path_ would leave it behind.
    remove();
    path_ = std::exchange(other.path_, {});
  }
  return *this;
}

Stage::~Stage() { remove(); }

void Stage::remove() {
  if (!path_.empty()) remove_tree(path_);
  path_.clear();
}

void Stage::keep() { path_.clear(); }

}  // namespace updates::macos
