#include "updates/macos/stage.hpp"

#include <sys/stat.h>

#include <string>
#include <utility>

#include "updates/atomic_write.hpp"
#include "updates/leftovers.hpp"
#include "updates/macos/tools.hpp"

namespace updates::macos {
namespace {

namespace fs = std::filesystem;

}  // namespace

Result<Stage, ToolError> Stage::extract(const fs::path& parent, std::span<const std::uint8_t> archive) {
  fs::path dir = parent / (".quillmere-update-" + process_tag());
  if (dir.native().find('\0') != std::string::npos || ::mkdir(dir.c_str(), 0700) != 0)
    return fail(ToolError::refused);
  Stage stage(dir);
  fs::path zip = dir / "update.zip";
  if (!atomic_write(zip, archive, false)) return fail(ToolError::disk_refused);
  auto unzipped = unzip(zip, dir);
  TRY(unzipped);
  return stage;
}

Stage::Stage(Stage&& other) noexcept : path_(std::exchange(other.path_, {})) {}

Stage& Stage::operator=(Stage&& other) noexcept {
  if (this != &other) {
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
