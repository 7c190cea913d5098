/*
 * Makes a private working folder inside a given parent and ties its life to a Stage, which deletes
 * the folder and its contents when it is destroyed or assigned over. Extraction also writes the
 * archive into that folder and unpacks it beside itself. A move leaves the source with an empty
 * path, which removal takes as nothing to delete, so one object at a time owns the folder.
 */
#include "updates/macos/stage.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>

#include "texts.hpp"
#include "updates/atomic_write.hpp"
#include "updates/macos/tools.hpp"

namespace updates::macos {
namespace {

namespace fs = std::filesystem;

void remove_folder(const fs::path& path) {
  std::error_code ignored;
  fs::remove_all(path, ignored);
}

}  // namespace

Result<Stage> Stage::extract(const fs::path& parent, std::span<const std::uint8_t> archive) {
  fs::path dir = parent / (".quillmere-update-" + std::to_string(::getpid()));
  // c_str() would end at an embedded NUL and name a different folder. mkdir fails on an existing
  // name, so a folder already there is never taken over.
  if (dir.native().find('\0') != std::string::npos || ::mkdir(dir.c_str(), 0700) != 0)
    return fail(texts::app_update_pending);
  // Owned from here on, so the failure returns below delete the folder too.
  Stage stage(dir);
  fs::path zip = dir / "update.zip";
  if (!atomic_write(zip, archive, false)) return fail(texts::check_permissions);
  if (!unzip(zip, dir)) return fail(texts::verification_failed);
  return stage;
}

Result<Stage> Stage::create(const fs::path& parent) {
  fs::path dir = parent / (".quillmere-update-" + std::to_string(::getpid()));
  if (dir.native().find('\0') != std::string::npos || ::mkdir(dir.c_str(), 0700) != 0)
    return fail(texts::app_update_pending);
  return Stage(dir);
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
  if (!path_.empty()) remove_folder(path_);
  path_.clear();
}

}  // namespace updates::macos
