#pragma once
// Builds the bundle index of a sealed game bundle into a data folder on publish: its packs, its
// patches from the files of the earlier releases there, the index itself, patches to it from
// the earlier indexes and its head (index_head.hpp), all stored as artifacts by digest.
#include <filesystem>
#include <string>

#include "platform/result.hpp"
#include "quillmere/delta/bundle_index.hpp"

namespace service::delta {

struct BuiltIndex {
  quillmere::delta::ArtifactRecord head;   // what mac_game.index names
  quillmere::delta::ArtifactRecord index;  // the whole index, for the history
};

// The stored head and index, or a message naming the problem.
Result<BuiltIndex, std::string> build_index(const std::filesystem::path& data, const std::filesystem::path& bundle);

// The name a versioned file keeps across releases: its file name without digits, in its folder
// ("Frameworks/libspell.2.1.dylib" and "Frameworks/libspell.2.2.dylib" pair up).
std::string versionless(const std::string& path);

}  // namespace service::delta
