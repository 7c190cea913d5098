#pragma once
// Delta updates of the game bundle, for a release whose mac_game names a bundle index: whether
// the installed bundle is current by the index, and a stage holding the new bundle built from
// the installed files, patches and chunks. Every byte is checked against the digests of the
// index, whose own digest comes from the signed manifest.
#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include "platform/net/http.hpp"
#include "platform/result.hpp"
#include "quillmere/delta/bundle_index.hpp"
#include "updates/delta/cost.hpp"
#include "updates/delta/errors.hpp"
#include "updates/delta/installed_bundle.hpp"
#include "updates/artifact.hpp"
#include "updates/bundles/stage.hpp"

namespace updates::delta {

// The plan's bytes and requests would take longer on the line than the zip of `zip_size` bytes.
bool dearer_than_zip_on(const LineEstimate& line, const PlanCost& plan, std::uint64_t zip_size);

class DeltaSource {
 public:
  DeltaSource(const net::ServiceClient& client, std::string ticket, const Events& events);

  // For the bundle in root that passed verify_play (its seal holds): current when it declares the
  // release's game digest and its seal's listing is the one the index names (so every entry
  // matches). When the index cannot be had for a reason the zip does not share it is not (the
  // update then falls back to the zip); otherwise the kind of the failure.
  Result<bool, Error> current(const std::filesystem::path& root, const Artifact& index, const std::string& game_sha256);

  // What current() and build() start from, read ahead (it does not depend on the installed
  // bundle's check, so it runs side by side with it): the index, and the installed bundle's
  // listing.
  void read_ahead(const std::filesystem::path& root, const Artifact& index);

  // The stage with Quillmere.app built by the index, fetching only what the installed bundle
  // cannot give (`sealed`: its seal was verified just now), several requests at once. What was
  // fetched stays in the install root until finish(). Error::dearer_than_zip, before any fetch,
  // when the plan would take longer than the zip of `zip_size` bytes on the line the head's and
  // index's fetches showed.
  Result<macos::Stage, Error> build(const std::filesystem::path& root, const Artifact& index, bool sealed,
                                    std::uint64_t zip_size = 0);

  // With the release's bundle in place (installed by any path, or found current): the fetched
  // files go, and the index of the release is kept (root/.quillmere-index, its JSON text) as
  // the base the next release's index is patched from.
  void finish(const std::filesystem::path& root);

  // The whole zip's partial download is kept in the fetched store along with the pieces.
  void keep_zip(const std::string& sha256) { zip_ = sha256; }

 private:
  // The index, read once (and so is a failure to read it).
  Result<const quillmere::delta::BundleIndex*, Error> index(const std::filesystem::path& root, const Artifact& artifact);

  // The index through its head: the kept index when it is the same, else a patch to it, else
  // the whole index (kept in the fetched store, so a cut-off update does not fetch it again).
  Result<const quillmere::delta::BundleIndex*, Error> read_index_through_head(const std::filesystem::path& root,
                                                                       const Artifact& artifact);

  const net::ServiceClient& client_;
  std::string ticket_;
  const Events& events_;
  std::optional<quillmere::delta::BundleIndex> index_;
  std::optional<Error> index_error_;  // why the index could not be had, once it could not
  std::optional<InstalledBundle> installed_;
  std::string text_;  // the JSON text of index_
  LineEstimate line_;  // what the fetches of the head and the index showed
  std::set<std::string> keep_;  // what of the index's own pieces the fetched store keeps
  std::string zip_;
};

}  // namespace updates::delta
