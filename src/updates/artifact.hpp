#pragma once
// Files of a release on disk: the install root, a file named by its digest, whether it is
// intact, its download into memory with a size cap and a digest check, and its installation.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/channel.hpp"
#include "platform/net/http.hpp"
#include "platform/result.hpp"
#include "quillmere/wire/release.hpp"

namespace updates {

struct Event;  // job.hpp
using Events = channel::Sender<Event>;

using quillmere::wire::artifact_limit;  // 128 MiB

// HOME/Library/Application Support/Quillmere/installed/macos-arm64; texts::check_permissions
// when HOME is not set or empty.
Result<std::filesystem::path> root();

// One file of a release, named by its digest: the manifest's record itself.
using Artifact = quillmere::wire::ArtifactRecord;

// root joined with the digest text unchanged.
std::filesystem::path artifact_path(const Artifact& artifact, const std::filesystem::path& root);

// Exactly `size` bytes whose digest text equals `sha256` byte for byte; false on any error.
bool intact(const Artifact& artifact, const std::filesystem::path& file);

// GET origin/releases/<sha256>.bin with the bearer ticket; the bytes once exactly `size` of
// them arrived with the right digest. Progress under `label` about every 64 KiB.
Result<std::vector<std::uint8_t>> download(const Artifact& artifact, const net::ServiceClient& client,
                                           const std::string& ticket, const Events& events, const char* label);

// As download, kept as it arrives in `partial` (a start of the artifact that an earlier
// download received, taken first): the rest is asked for with a Range from its end, so a
// download cut off goes on from there the next time. The whole is checked at the end; then, or
// when its bytes are not the artifact's, the partial file goes. Without a usable partial file
// (none can be written, or the service does not answer the range) it is a plain download.
Result<std::vector<std::uint8_t>> download_resumable(const Artifact& artifact, const std::filesystem::path& partial,
                                                     const net::ServiceClient& client, const std::string& ticket,
                                                     const Events& events, const char* label);

// The intact file at artifact_path(artifact, root), downloaded and written executable when it
// is not there yet.
Result<std::filesystem::path> install(const Artifact& artifact, const std::filesystem::path& root,
                                      const net::ServiceClient& client, const std::string& ticket,
                                      const Events& events);

}  // namespace updates
