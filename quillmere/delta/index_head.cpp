#include "quillmere/delta/index_head.hpp"

#include <algorithm>

#include "platform/json.hpp"

namespace quillmere::delta {
namespace {

using enum IndexError;

bool lower_hex64(std::string_view s) {
  return s.size() == 64 && std::all_of(s.begin(), s.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::optional<ArtifactRecord> record_of(const json::Value& v, std::uint64_t limit) {
  auto sha = json::string_field(v, "sha256");
  auto size = json::u64_field(v, "size");
  if (!sha || !size || !lower_hex64(*sha) || *size < 1 || *size > limit) return std::nullopt;
  return ArtifactRecord{*sha, *size};
}

json::Ordered record_json(const ArtifactRecord& r) { return {{"sha256", r.sha256}, {"size", r.size}}; }

}  // namespace

std::string head_text(const IndexHead& head) {
  json::Ordered doc = json::Ordered::object();
  doc["format"] = 1;
  doc["index"] = record_json(head.index);
  doc["text"] = record_json(head.text);
  doc["patches"] = json::Ordered::array();
  for (const auto& p : head.patches)
    doc["patches"].push_back({{"base", p.base}, {"sha256", p.patch.sha256}, {"size", p.patch.size}});
  return json::write(doc);
}

Result<IndexHead, IndexError> read_head(std::string_view text) {
  if (text.size() > head_limit) return fail(not_a_head);
  auto doc = json::parse(text);
  if (!doc) return fail(not_a_head);
  auto format = json::u64_field(*doc, "format");
  auto index = json::field(*doc, "index");
  auto body = json::field(*doc, "text");
  auto patches = json::field(*doc, "patches");
  if (!format || *format != 1 || !index || !body || !patches || !(*patches)->is_array() || (*patches)->size() > 8)
    return fail(not_a_head);
  auto index_record = record_of(**index, index_wire_limit);
  auto text_record = record_of(**body, index_text_limit);
  if (!index_record || !text_record) return fail(not_a_head);
  IndexHead head{*index_record, *text_record, {}};
  for (const auto& p : **patches) {
    auto base = json::string_field(p, "base");
    auto patch = record_of(p, index_wire_limit);
    if (!base || !lower_hex64(*base) || !patch) return fail(not_a_head);
    head.patches.push_back({*base, *patch});
  }
  return head;
}

}  // namespace quillmere::delta
