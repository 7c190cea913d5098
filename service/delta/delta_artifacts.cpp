/*
 * Follows a release's head to its bundle index and collects the records both of them name. Only
 * the head and the index are opened; the other files are merely listed, and the caller has to
 * check that they are stored.
 */
#include "service/delta/delta_artifacts.hpp"

#include "quillmere/delta/index_head.hpp"
#include "service/data_folder.hpp"
#include "service/delta/bundle_walk.hpp"

namespace service::delta {
namespace {

std::string missing(const DataFolder& folder, const std::string& sha256) {
  return "the release names " + sha256 + ", which is not in " + folder.artifacts().string() + " or does not read";
}

}  // namespace

// The result starts with the index and does not contain `head` itself. Records are not made
// unique, so a file named twice is listed twice.
Result<std::vector<quillmere::delta::ArtifactRecord>, std::string> delta_artifacts(
    const std::filesystem::path& data, const quillmere::delta::ArtifactRecord& head) {
  const DataFolder folder{data};
  auto head_bytes = read_bytes(folder.artifact(head.sha256), quillmere::delta::head_limit);
  if (!head_bytes) return fail(missing(folder, head.sha256));
  auto read = quillmere::delta::read_head({reinterpret_cast<const char*>(head_bytes->data()), head_bytes->size()});
  if (!read) return fail(missing(folder, head.sha256));
  std::vector<quillmere::delta::ArtifactRecord> out{read->index};
  // These patches are named by the head, for the index; those gathered from the entries further
  // down are for the bundle's files.
  for (const auto& patch : read->patches) out.push_back(patch.patch);
  auto index_bytes = read_bytes(folder.artifact(read->index.sha256), quillmere::delta::index_wire_limit);
  if (!index_bytes) return fail(missing(folder, read->index.sha256));
  auto index = quillmere::delta::decode_index(*index_bytes);
  if (!index) return fail(missing(folder, read->index.sha256));
  for (const auto& pack : index->packs) out.push_back(pack);
  for (const auto& entry : index->entries)
    for (const auto& patch : entry.patches) out.push_back(patch.patch);
  return out;
}

}  // namespace service::delta
