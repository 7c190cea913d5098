#pragma once
// The signed release manifest as the service publishes it, in the records the launcher reads
// (quillmere/wire/release.hpp). The service's digests are lower-case hex: they name the files in
// its store.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.hpp"
#include "quillmere/wire/release.hpp"
#include "service/signing_key.hpp"

namespace service {

using quillmere::wire::artifact_limit;
using quillmere::wire::platform_tag;
inline constexpr std::size_t envelope_limit = quillmere::wire::manifest_limit;

using Artifact = quillmere::wire::ArtifactRecord;
using MacGame = quillmere::wire::MacGameRecord;
using ReleaseRecord = quillmere::wire::ReleaseRecord;

// Compact JSON of the record, keys in their documented order, absent parts left out.
std::string payload_text(const ReleaseRecord& release);
std::string envelope_text(std::string_view payload, const Signature& signature);

// The release inside an envelope whose signature verifies under the key, by the launcher's
// rules and with lower-case digests only; a message naming the problem otherwise.
Result<ReleaseRecord, std::string> read_envelope(std::string_view text, const PublicKey& key);

// Every artifact the release names (a file named twice is listed once).
std::vector<Artifact> artifacts_of(const ReleaseRecord& release);

}  // namespace service
