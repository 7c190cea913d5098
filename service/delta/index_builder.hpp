#pragma once
// Builds the bundle index of a sealed game bundle into a data folder on publish: its packs, its
// patches from the files of the earlier releases there, and the index itself, all stored as
// artifacts by digest.
#include <expected>
#include <filesystem>
#include <string>

#include "quillmere/delta/bundle_index.hpp"

namespace service::delta {

// The stored index artifact, or a message naming the problem.
std::expected<quillmere::delta::ArtifactRecord, std::string> build_index(const std::filesystem::path& data,
                                                                         const std::filesystem::path& bundle);

// The name a versioned file keeps across releases: its file name without digits, in its folder
// ("Frameworks/libspell.2.1.dylib" and "Frameworks/libspell.2.2.dylib" pair up).
std::string versionless(const std::string& path);

}  // namespace service::delta
