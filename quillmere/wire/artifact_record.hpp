#pragma once
// The record that names one stored file, {"sha256":"…","size":N}, as the manifest, the bundle
// index, its head and the service's own files write it. Read and written here only, so that every
// reader takes and refuses the same records.
#include <cstdint>
#include <optional>

#include "platform/hex.hpp"
#include "platform/json.hpp"
#include "quillmere/wire/release.hpp"

namespace quillmere::wire {

// The record in `value` when its digest is 64 hex digits of `letters` and its size is 1 to
// `limit` bytes; nothing otherwise. Other keys of the object are the caller's.
std::optional<ArtifactRecord> read_artifact(const json::Value& value, std::uint64_t limit = artifact_limit,
                                            hex::Case letters = hex::Case::lower);

// {"sha256":…,"size":…}, in that order.
json::Ordered artifact_json(const ArtifactRecord& record);

}  // namespace quillmere::wire
