/*
 * Turns a file record into JSON and back, checking digest and size only on the way in.
 */
#include "quillmere/wire/artifact_record.hpp"

namespace quillmere::wire {

std::optional<ArtifactRecord> read_artifact(const json::Value& value, std::uint64_t limit, hex::Case letters) {
  auto sha256 = json::string_field(value, "sha256");
  auto size = json::u64_field(value, "size");
  // Presence is tested first, as the later tests dereference both values. With the default limit,
  // 134,217,728 passes and 134,217,729 is refused.
  if (!sha256 || !size || !hex::is_64_digits(*sha256, letters) || *size < 1 || *size > limit) return std::nullopt;
  return ArtifactRecord{*sha256, *size};
}

json::Ordered artifact_json(const ArtifactRecord& record) {
  json::Ordered out = json::Ordered::object();
  out["sha256"] = record.sha256;
  out["size"] = record.size;
  return out;
}

}  // namespace quillmere::wire
