#pragma once
// Everything a release's bundle index names, for checking a data folder before it is served.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/result.hpp"
#include "quillmere/delta/bundle_index.hpp"

namespace service::delta {

// The index, its patches, packs and file patches that the head `head` names, read from the
// data folder; a message when the head or the index cannot be read from it.
Result<std::vector<quillmere::delta::ArtifactRecord>, std::string> delta_artifacts(
    const std::filesystem::path& data, const quillmere::delta::ArtifactRecord& head);

}  // namespace service::delta
