#include "updates/delta/delta_source.hpp"

#include <cstring>
#include <set>

#include "platform/crypto.hpp"
#include "platform/os/parallel.hpp"
#include "quillmere/delta/index_head.hpp"
#include "quillmere/delta/zstd_frames.hpp"
#include "texts.hpp"
#include "updates/atomic_write.hpp"
#include "updates/delta/assemble.hpp"
#include "updates/delta/fetched_store.hpp"
#include "updates/delta/fetcher.hpp"
#include "updates/delta/in_flight.hpp"
#include "updates/delta/installed_bundle.hpp"
#include "updates/delta/plan.hpp"
#include "updates/bundles/tools.hpp"

namespace updates::delta {
namespace {

namespace fs = std::filesystem;

}  // namespace

bool dearer_than_zip_on(const LineEstimate& line, const PlanCost& plan, std::uint64_t zip_size) {
  return zip_size > 0 && costs_more_than_zip(plan, zip_size, line, in_flight_for(line.round_trip()));
}

bool falls_back(const char* error) {
  return error == dearer_than_zip || (error != texts::check_permissions && error != texts::verification_failed);
}

DeltaSource::DeltaSource(const net::ServiceClient& client, std::string ticket, const Events& events)
    : client_(client), ticket_(std::move(ticket)), events_(events) {}

namespace {

constexpr const char* kept_index = ".quillmere-index";

std::span<const std::uint8_t> bytes_of(std::string_view s) { return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()}; }

// The kept index text of the installed release, if it is there and within the limit.
std::optional<std::string> kept_text(const fs::path& root) {
  auto mapped = MappedFile::open(root / kept_index);
  if (!mapped || mapped->bytes().size() > quillmere::delta::index_text_limit) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(mapped->bytes().data()), mapped->bytes().size());
}

}  // namespace

Result<const quillmere::delta::BundleIndex*> DeltaSource::index(const fs::path& root, const Artifact& artifact) {
  if (index_) return &*index_;
  if (index_error_) return fail(index_error_);
  auto read = read_index_through_head(root, artifact);
  if (!read) index_error_ = read.error();
  return read;
}

void DeltaSource::read_ahead(const fs::path& root, const Artifact& artifact) {
  // An error reading the index is kept and met again where the index is used.
  os::side_by_side([&] { installed_.emplace(root / "Quillmere.app"); }, [&] { (void)index(root, artifact); });
}

namespace {

// The head's pieces (patches, the whole index): from the fetched store when a cut-off update left
// them there, else fetched, and stored when the store can be written.
struct Pieces {
  const FetchedStore& store;
  bool storable;  // only a help: not being able to costs nothing now
  Fetcher& fetcher;

  Result<std::vector<std::uint8_t>> get(const Artifact& piece) const {
    if (auto stored = store.read(piece.sha256, piece.size)) return std::move(*stored);
    fetcher.expect(piece.size);
    auto fetched = fetcher.bytes(piece);
    if (!fetched) return fail(fetched.error());
    if (storable) (void)store.put(piece.sha256, *fetched);
    return fetched;
  }
};

// The index text from the kept one: the kept one itself when it is the same, else the kept one
// patched by the head's patch from it; nothing when neither can be.
Result<std::optional<std::string>> text_from_kept(const quillmere::delta::IndexHead& head,
                                                  const std::optional<std::string>& kept, const Pieces& pieces) {
  if (!kept) return std::nullopt;
  const std::string kept_sha = crypto::sha256_hex(*kept);
  if (kept_sha == head.text.sha256) return *kept;
  for (const auto& patch : head.patches) {
    if (patch.base != kept_sha) continue;
    auto delta = pieces.get(patch.patch);
    if (!delta) return fail(delta.error());
    std::string patched(head.text.size, '\0');
    if (!quillmere::delta::apply_patch(bytes_of(*kept), *delta,
                                       {reinterpret_cast<std::uint8_t*>(patched.data()), patched.size()}))
      return fail(texts::verification_failed);
    return patched;
  }
  return std::nullopt;
}

// The index text from the whole compressed index.
Result<std::string> whole_text(const quillmere::delta::IndexHead& head, const Pieces& pieces) {
  auto whole = pieces.get(head.index);
  if (!whole) return fail(whole.error());
  auto unpacked = quillmere::delta::decompress_bounded(*whole, quillmere::delta::index_text_limit);
  if (!unpacked) return fail(texts::verification_failed);
  return std::string(unpacked->begin(), unpacked->end());
}

}  // namespace

Result<const quillmere::delta::BundleIndex*> DeltaSource::read_index_through_head(const fs::path& root,
                                                                                   const Artifact& artifact) {
  if (artifact.size > quillmere::delta::head_limit) return fail(texts::verification_failed);
  Fetcher fetcher(client_, ticket_, events_, artifact.size, texts::label_verifying_game);
  const std::vector<std::uint8_t> head_bytes = TRY(fetcher.bytes(artifact));
  auto head = quillmere::delta::read_head({reinterpret_cast<const char*>(head_bytes.data()), head_bytes.size()});
  if (!head) return fail(texts::verification_failed);

  const FetchedStore store(root);
  const Pieces pieces{store, store.open().has_value(), fetcher};
  std::optional<std::string> text = TRY(text_from_kept(*head, kept_text(root), pieces));
  if (!text) {
    text = TRY(whole_text(*head, pieces));
  }
  if (text->size() != head->text.size || crypto::sha256_hex(*text) != head->text.sha256)
    return fail(texts::verification_failed);
  auto read = quillmere::delta::read_index(*text);
  if (!read) return fail(texts::verification_failed);
  index_ = std::move(*read);
  text_ = std::move(*text);
  line_ = fetcher.line();
  keep_.clear();
  keep_.insert(head->index.sha256);
  for (const auto& patch : head->patches) keep_.insert(patch.patch.sha256);
  return &*index_;
}

Result<bool> DeltaSource::current(const fs::path& root, const Artifact& artifact, const std::string& game_sha256) {
  const fs::path app = root / "Quillmere.app";
  if (macos::plist(app, "QuillmereGameSHA256") != game_sha256) return false;
  auto found = index(root, artifact);
  if (!found) {
    // Not knowing whether the bundle is current, it is not: the update falls back to the zip.
    if (falls_back(found.error())) return false;
    return fail(found.error());
  }
  for (const auto& entry : (*found)->entries)
    if (entry.path == macos::signature_listing)
      return !entry.link && file_sha256(app / macos::signature_listing) == entry.sha256;
  return false;
}

Result<macos::Stage> DeltaSource::build(const fs::path& root, const Artifact& artifact, bool sealed,
                                        std::uint64_t zip_size) {
  const auto& index = *TRY(this->index(root, artifact));

  FetchedStore store(root);
  TRY(store.open());
  if (!installed_) installed_.emplace(root / "Quillmere.app");
  InstalledBundle& installed = *installed_;
  installed.check(sealed);
  Plan plan = make_plan(index, installed);

  std::set<std::string> keep = keep_;
  std::vector<std::uint32_t> missing;
  std::vector<Artifact> whole;
  std::uint64_t total = 0;
  for (const auto* patch : plan.patches) {
    keep.insert(patch->patch.sha256);
    if (store.has(patch->patch.sha256, patch->patch.size)) continue;
    total += patch->patch.size;
    whole.push_back(Artifact{patch->patch.sha256, patch->patch.size});
  }
  for (std::uint32_t n : plan.blocks) {
    const auto& block = index.blocks[n];
    keep.insert(block.sha256);
    if (!store.has(block.sha256, block.length)) missing.push_back(n);
  }
  store.prune(keep);
  const auto runs = plan_runs(index.blocks, missing);
  for (const auto& run : runs) total += run.length;
  // Where the line so far says the zip would come sooner, the zip it is.
  if (dearer_than_zip_on(line_, PlanCost{total, whole.size() + runs.size()}, zip_size)) return fail(dearer_than_zip);

  Fetcher fetcher(client_, ticket_, events_, total);
  TRY(fetch_all(fetcher, whole, runs, index, store, in_flight_for(line_.round_trip())));

  auto stage = macos::Stage::create(root);
  if (!stage) return fail(macos::text_of(stage.error()));
  TRY(assemble(index, plan, store, *stage / "Quillmere.app"));
  return std::move(*stage);
}

void DeltaSource::finish(const fs::path& root) {
  FetchedStore(root).forget();
  if (text_.empty() || kept_text(root) == text_) return;
  (void)atomic_write(root / kept_index, text_, false);  // without it the next update fetches the whole index
}

}  // namespace updates::delta
