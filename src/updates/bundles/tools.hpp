#pragma once
// The operating system's bundle tools, each with a fixed reading of its result: Info.plist
// values, the deep and strict signature check, registration and atomic renames. On macOS they
// are the system's own tools and renamex_np; elsewhere the forms of the platform layer.
#include <filesystem>
#include <optional>
#include <string>

#include "platform/result.hpp"
#include "platform/settings.hpp"

namespace updates::macos {

// How a tool failed; text_of gives the sentence the module returns for it.
enum class ToolError {
  refused,       // the system refused a rename
  disk_refused,  // the disk refused a write while unzipping
  bad_archive,   // any other failure of the unzip tool
};

// texts::app_update_pending, texts::check_permissions and texts::verification_failed in turn.
const char* text_of(ToolError error);
// The same for a stage in the game's install root: a folder there that cannot be made is the
// player's disk or permissions, not the Applications folder of a launcher upgrade.
const char* game_root_text_of(ToolError error);

// The value of `key` in bundle/Contents/Info.plist as raw text, invalid UTF-8 replaced and
// white space trimmed at both ends; nothing when the key is missing or the file unreadable.
std::optional<std::string> plist(const std::filesystem::path& bundle, const std::string& key);

// The whole bundle carries an intact signature of the build's code-signing key, every file
// included and nothing added.
bool signed_bundle(const std::filesystem::path& bundle, const Settings& settings);

// The file in the bundle that lists what its signature covers, path relative to the bundle:
// it changes whenever any signed file does (the seal's listing here, codesign's CodeResources
// on macOS).
extern const char* const signature_listing;

// Tells the system the bundle changed: its modification time becomes now. Errors are ignored.
void register_bundle(const std::filesystem::path& bundle);

// The flags of renamex_np.
enum RenameFlags : unsigned {
  rename_swap = 2,       // exchange two existing entries
  rename_exclusive = 4,  // fail if `to` exists
};

// One atomic rename; refused also for a path holding a NUL byte.
Result<void, ToolError> rename(const std::filesystem::path& from, const std::filesystem::path& to, unsigned flags);

// Unzips `archive` into the existing folder `into`, modes kept; disk_refused when the disk
// refused a write, bad_archive for any other failure of the tool.
Result<void, ToolError> unzip(const std::filesystem::path& archive, const std::filesystem::path& into);

}  // namespace updates::macos
