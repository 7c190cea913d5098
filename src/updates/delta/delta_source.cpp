#include "updates/delta/delta_source.hpp"

#include <sys/stat.h>

#include <cstring>
#include <set>

#include "platform/crypto.hpp"
#include "platform/os/parallel.hpp"
#include "platform/os/regular_file.hpp"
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

DeltaSource::DeltaSource(const net::ServiceClient& client, std::string ticket, const Events& events)
    : client_(client), ticket_(std::move(ticket)), events_(events) {}

namespace {

constexpr const char* kept_index = ".quillmere-index";

std::span<const std::uint8_t> bytes_of(std::string_view s) { return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()}; }

// The kept index text of the installed release, if it is there and within the limit. Anything
// but a regular file at its name (never followed) is removed, to be written again.
std::optional<std::string> kept_text(const fs::path& root) {
  auto text = os::read_regular(root / kept_index, quillmere::delta::index_text_limit, os::Links::refuse);
  if (text) return std::move(*text);
  struct stat st {};
  if (::lstat((root / kept_index).c_str(), &st) == 0 && !S_ISREG(st.st_mode)) remove_entry(root / kept_index);
  return std::nullopt;
}

}  // namespace

Result<const quillmere::delta::BundleIndex*, Error> DeltaSource::index(const fs::path& root,
                                                                       const Artifact& artifact) {
  if (index_) return &*index_;
  if (index_error_) return fail(*index_error_);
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
// them there, else fetched into it (resuming what a cut-off fetch left), or into memory when
// the store cannot be written. Bytes that are not the piece's are a wrong index.
struct Pieces {
  const FetchedStore& store;
  bool storable;
  Fetcher& fetcher;

  Result<std::vector<std::uint8_t>, Error> get(const Artifact& piece) const {
    if (storable)
      if (auto stored = store.read(piece.sha256, piece.size)) return std::move(*stored);
    fetcher.expect(piece.size);
    if (!storable) return fetcher.bytes(piece, Error::bad_index);
    TRY(fetcher.store(piece, store, Error::bad_index));
    auto stored = store.read(piece.sha256, piece.size);
    if (!stored) return fail(Error::bad_index);
    return std::move(*stored);
  }
};

// The index text from the kept one: the kept one itself when it is the same, else the kept one
// patched by the head's patch from it; nothing when neither can be.
Result<std::optional<std::string>, Error> text_from_kept(const quillmere::delta::IndexHead& head,
                                                  const std::optional<std::string>& kept, const Pieces& pieces) {
  if (!kept) return std::nullopt;
  const std::string kept_sha = crypto::sha256_hex(*kept);
  if (kept_sha == head.text.sha256) return *kept;
  for (const auto& patch : head.patches) {
    if (patch.base != kept_sha) continue;
    const auto delta = TRY(pieces.get(patch.patch));
    std::string patched(head.text.size, '\0');
    if (!quillmere::delta::apply_patch(bytes_of(*kept), delta,
                                       {reinterpret_cast<std::uint8_t*>(patched.data()), patched.size()}))
      return fail(Error::bad_index);
    return patched;
  }
  return std::nullopt;
}

// The index text from the whole compressed index.
Result<std::string, Error> whole_text(const quillmere::delta::IndexHead& head, const Pieces& pieces) {
  const auto whole = TRY(pieces.get(head.index));
  auto unpacked = quillmere::delta::decompress_bounded(whole, quillmere::delta::index_text_limit);
  if (!unpacked) return fail(Error::bad_index);
  return std::string(unpacked->begin(), unpacked->end());
}

}  // namespace

Result<const quillmere::delta::BundleIndex*, Error> DeltaSource::read_index_through_head(const fs::path& root,
                                                                                          const Artifact& artifact) {
  if (artifact.size > quillmere::delta::head_limit) return fail(Error::bad_index);
  Fetcher fetcher(client_, ticket_, events_, artifact.size, texts::label_verifying_game);
  const std::vector<std::uint8_t> head_bytes = TRY(fetcher.bytes(artifact, Error::bad_index));
  auto head = quillmere::delta::read_head({reinterpret_cast<const char*>(head_bytes.data()), head_bytes.size()});
  if (!head) return fail(Error::bad_index);

  const FetchedStore store(root);
  const Pieces pieces{store, store.open().has_value(), fetcher};
  std::optional<std::string> text = TRY(text_from_kept(*head, kept_text(root), pieces));
  if (!text) {
    text = TRY(whole_text(*head, pieces));
  }
  if (text->size() != head->text.size || crypto::sha256_hex(*text) != head->text.sha256) return fail(Error::bad_index);
  auto read = quillmere::delta::read_index(*text);
  if (!read) return fail(Error::bad_index);
  index_ = std::move(*read);
  text_ = std::move(*text);
  line_ = fetcher.line();
  keep_.clear();
  keep_.insert(head->index.sha256);
  for (const auto& patch : head->patches) keep_.insert(patch.patch.sha256);
  return &*index_;
}

Result<bool, Error> DeltaSource::current(const fs::path& root, const Artifact& artifact, const std::string& game_sha256) {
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

Result<macos::Stage, Error> DeltaSource::build(const fs::path& root, const Artifact& artifact, bool sealed,
                                                std::uint64_t zip_size) {
  const auto& index = *TRY(this->index(root, artifact));

  FetchedStore store(root);
  TRY(store.open());
  if (!installed_) installed_.emplace(root / "Quillmere.app");
  InstalledBundle& installed = *installed_;
  installed.check(sealed);
  Plan plan = make_plan(index, installed);

  std::set<std::string> keep = keep_;
  if (!zip_.empty()) keep.insert(zip_);
  std::vector<std::uint32_t> missing;
  std::vector<Artifact> whole;
  std::uint64_t total = 0;
  // A kept piece is trusted only once its bytes are its digest again (a power cut or a bad
  // block may have changed them since); one that is not goes, and is fetched below.
  for (const auto* patch : plan.patches) {
    keep.insert(patch->patch.sha256);
    if (store.verified(patch->patch.sha256, patch->patch.size)) continue;
    total += patch->patch.size;
    whole.push_back(Artifact{patch->patch.sha256, patch->patch.size});
  }
  for (std::uint32_t n : plan.blocks) {
    const auto& block = index.blocks[n];
    keep.insert(block.sha256);
    if (!store.verified(block.sha256, block.length)) missing.push_back(n);
  }
  store.prune(keep);
  const auto runs = plan_runs(index.blocks, missing);
  for (const auto& run : runs) total += run.length;
  // Where the line so far says the zip would come sooner, the zip it is.
  if (dearer_than_zip_on(line_, PlanCost{total, whole.size() + runs.size()}, zip_size)) return fail(Error::dearer_than_zip);

  Fetcher fetcher(client_, ticket_, events_, total);
  TRY(fetch_all(fetcher, whole, runs, index, store, in_flight_for(line_.round_trip())));

  auto stage = macos::Stage::create(root);
  if (!stage) return fail(Error::disk);
  TRY(assemble(index, plan, store, *stage / "Quillmere.app"));
  return std::move(*stage);
}

void DeltaSource::finish(const fs::path& root) {
  FetchedStore(root).forget();
  if (text_.empty() || kept_text(root) == text_) return;
  // kept_text removed whatever else was at the name; a regular file is replaced by the rename.
  (void)atomic_write(root / kept_index, text_, false);  // without it the next update fetches the whole index
}

}  // namespace updates::delta
