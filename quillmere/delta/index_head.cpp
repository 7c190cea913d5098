/*
 * Turns an index head into JSON and back. head_text writes the keys that read_head looks up, and
 * read_head gives either a complete IndexHead or not_a_head, so a caller gets no partly filled
 * head.
 */
#include "quillmere/delta/index_head.hpp"

#include "platform/hex.hpp"
#include "platform/json.hpp"
#include "quillmere/wire/artifact_record.hpp"

namespace quillmere::delta {
namespace {

using enum IndexError;

}  // namespace

std::string head_text(const IndexHead& head) {
  json::Ordered doc = json::Ordered::object();
  doc["format"] = 1;
  doc["index"] = wire::artifact_json(head.index);
  doc["text"] = wire::artifact_json(head.text);
  doc["patches"] = json::Ordered::array();
  for (const auto& p : head.patches)
    doc["patches"].push_back({{"base", p.base}, {"sha256", p.patch.sha256}, {"size", p.patch.size}});
  return json::write(doc);
}

Result<IndexHead, IndexError> read_head(std::string_view text) {
  // Checked before parsing, so an oversized text costs no parse.
  if (text.size() > head_limit) return fail(not_a_head);
  auto doc = json::parse(text);
  if (!doc) return fail(not_a_head);
  auto format = json::u64_field(*doc, "format");
  auto index = json::field(*doc, "index");
  auto body = json::field(*doc, "text");
  auto patches = json::field(*doc, "patches");
  if (!format || *format != 1 || !index || !body || !patches || !(*patches)->is_array() || (*patches)->size() > 8)
    return fail(not_a_head);
  auto index_record = wire::read_artifact(**index, index_wire_limit);
  // The two records have different limits because one measures the compressed index and the other
  // the JSON it decodes to.
  auto text_record = wire::read_artifact(**body, index_text_limit);
  if (!index_record || !text_record) return fail(not_a_head);
  IndexHead head{*index_record, *text_record, {}};
  for (const auto& p : **patches) {
    auto base = json::string_field(p, "base");
    // A patch's sha256 and size sit beside base in one object, so the record is read from p
    // itself.
    auto patch = wire::read_artifact(p, index_wire_limit);
    if (!base || !hex::is_64_digits(*base, hex::Case::lower) || !patch) return fail(not_a_head);
    head.patches.push_back({*base, *patch});
  }
  return head;
}

}  // namespace quillmere::delta
