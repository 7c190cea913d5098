#pragma once
// Real bundles for the bundle tests, made with quillmere-release (laid out, sealed with the
// development bundle key, zipped), and a snapshot of a folder tree to tell that nothing changed.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/result.hpp"
#include "platform/settings.hpp"
#include "support/folder_snapshot.hpp"
#include "support/temp_dir.hpp"

namespace bundle_test {

namespace fs = std::filesystem;

// The build's own settings: development code-signing key and bundle identifiers.
const Settings& settings();

// Runs quillmere-release; fails the test when it does not succeed.
void release_tool(const std::vector<std::string>& args);

// A sealed Quillmere.app in `folder` whose executable is a script printing `words`.
fs::path game_bundle(const fs::path& folder, const std::string& words, const std::string& version = "1.0.0");

// A sealed "Quillmere Launcher.app" of `build` in `folder`, with the executable copied from
// `executable` (a script printing the build when empty).
fs::path launcher_bundle(const fs::path& folder, std::uint64_t build, const fs::path& executable = {});

// Seals the bundle again after a test changed it on purpose.
void reseal(const fs::path& bundle);

// The bundle zipped the way a release carries it.
std::vector<std::uint8_t> zipped(const fs::path& bundle);

// Writes bundle/Contents/Info.plist as an XML dictionary of the given strings.
void write_info_plist(const fs::path& bundle, const std::map<std::string, std::string>& values);

std::vector<std::uint8_t> read_bytes(const fs::path& file);

using test_support::Snapshot;
using test_support::snapshot;

// Runs `step` in a child process whose files may not grow past `limit` bytes, so that writes
// fail part way as on a disk that fills up. The text the step failed with, "" when it succeeded.
std::string under_file_limit(std::uint64_t limit, const std::function<Result<void>()>& step);

// Runs `body` in a child process as a user without the power to ignore folder modes (when this
// test runs as root, which would), `tree` given to that user; true when it ended normally with
// status 0.
bool unprivileged(const fs::path& tree, const std::function<void()>& body);

// The names in a folder that start with ".quillmere-update-".
std::vector<std::string> stages_in(const fs::path& folder);

}  // namespace bundle_test
