#include "updates/delta/delta_source.hpp"

#include <cstring>
#include <set>

#include "texts.hpp"
#include "updates/delta/assemble.hpp"
#include "updates/delta/fetched_store.hpp"
#include "updates/delta/fetcher.hpp"
#include "updates/delta/installed_bundle.hpp"
#include "updates/delta/plan.hpp"
#include "updates/macos/tools.hpp"

namespace updates::delta {
namespace {

namespace fs = std::filesystem;
constexpr const char* seal_listing = "Contents/_CodeSignature/Seal.json";

}  // namespace

bool falls_back(const char* error) {
  return error != texts::check_permissions && error != texts::verification_failed;
}

DeltaSource::DeltaSource(const net::ServiceClient& client, std::string ticket, const Events& events)
    : client_(client), ticket_(std::move(ticket)), events_(events) {}

Result<const quillmere::delta::BundleIndex*> DeltaSource::index(const Artifact& artifact) {
  if (index_) return &*index_;
  if (artifact.size > quillmere::delta::index_wire_limit) return fail(texts::verification_failed);
  Fetcher fetcher(client_, ticket_, events_, artifact.size);
  auto bytes = fetcher.bytes(artifact);
  if (!bytes) return fail(bytes.error());
  auto read = quillmere::delta::decode_index(*bytes);
  if (!read) return fail(texts::verification_failed);
  index_ = std::move(*read);
  return &*index_;
}

Result<bool> DeltaSource::current(const fs::path& app, const Artifact& artifact, const std::string& game_sha256) {
  if (macos::plist(app, "QuillmereGameSHA256") != game_sha256) return false;
  auto found = index(artifact);
  if (!found) {
    if (falls_back(found.error())) return true;
    return fail(found.error());
  }
  for (const auto& entry : (*found)->entries)
    if (entry.path == seal_listing) return !entry.link && file_sha256(app / seal_listing) == entry.sha256;
  return false;
}

Result<macos::Stage> DeltaSource::build(const fs::path& root, const Artifact& artifact, bool sealed) {
  auto found = index(artifact);
  if (!found) return fail(found.error());
  const auto& index = **found;

  FetchedStore store(root);
  if (auto opened = store.open(); !opened) return fail(opened.error());
  InstalledBundle installed(root / "Quillmere.app", sealed);
  Plan plan = make_plan(index, installed);

  std::set<std::string> keep;
  std::vector<std::uint32_t> missing;
  std::uint64_t total = 0;
  for (const auto* patch : plan.patches) {
    keep.insert(patch->patch.sha256);
    if (!store.has(patch->patch.sha256, patch->patch.size)) total += patch->patch.size;
  }
  for (std::uint32_t n : plan.blocks) {
    const auto& block = index.blocks[n];
    keep.insert(block.sha256);
    if (!store.has(block.sha256, block.length)) missing.push_back(n);
  }
  store.prune(keep);
  const auto runs = plan_runs(index.blocks, missing);
  for (const auto& run : runs) total += run.length;

  Fetcher fetcher(client_, ticket_, events_, total);
  for (const auto* patch : plan.patches)
    if (!store.has(patch->patch.sha256, patch->patch.size))
      if (auto fetched = fetcher.store(Artifact{patch->patch.sha256, patch->patch.size}, store); !fetched)
        return fail(fetched.error());
  for (const auto& run : runs)
    if (auto fetched = fetcher.run(run, index, store); !fetched) return fail(fetched.error());

  auto stage = macos::Stage::create(root);
  if (!stage) return fail(stage.error());
  if (auto built = assemble(index, plan, store, *stage / "Quillmere.app"); !built) return fail(built.error());
  return stage;
}

void DeltaSource::forget(const fs::path& root) { FetchedStore(root).forget(); }

}  // namespace updates::delta
