#include "updates/bundles/game.hpp"

#include <unistd.h>

#include "platform/os/durable.hpp"
#include "platform/os/folder.hpp"
#include "platform/os/parallel.hpp"
#include "texts.hpp"
// The downloader copies the job's event sender, whose queue needs Event complete.
#include "jobs/job.hpp"
#include "updates/bundles/paths.hpp"
#include "updates/delta/fetched_store.hpp"
#include "updates/bundles/stage.hpp"
#include "updates/bundles/tools.hpp"

namespace updates::macos::game {
namespace {

namespace fs = std::filesystem;

// The bundle three levels above the executable (MacOS, Contents, bundle), when there is one.
std::optional<fs::path> bundle_of(const fs::path& executable) {
  std::vector<fs::path> parts(executable.begin(), executable.end());
  if (parts.size() < 4) return std::nullopt;
  fs::path bundle;
  for (std::size_t i = 0; i + 3 < parts.size(); ++i) bundle /= parts[i];
  return bundle;
}

// The new bundle in a stage: through the index when there is one, else (or when that fails in
// a way the zip does not share) from the whole zip.
Result<Stage> staged(const fs::path& root, const MacGame& mac_game, const Download& download, delta::DeltaSource* delta,
                     bool sealed) {
  if (delta && mac_game.index) {
    delta->keep_zip(mac_game.bundle.sha256);
    auto built = delta->build(root, *mac_game.index, sealed, mac_game.bundle.size);
    if (built) return std::move(*built);
    if (!delta::falls_back(built.error())) return fail(delta::text_of(built.error()));
  }
  auto bytes = download(mac_game.bundle, texts::label_downloading_quillmere);
  TRY(bytes);
  auto stage = Stage::extract(root, *bytes);
  if (!stage) return fail(game_root_text_of(stage.error()));
  return std::move(*stage);
}

}  // namespace

Download downloader(const net::ServiceClient& client, const std::string& ticket, const Events& events,
                    const std::optional<fs::path>& root) {
  return [client, ticket, events, root](const Artifact& artifact, const char* label) {
    if (root) {
      const delta::FetchedStore store(*root);
      if (store.open()) {
        auto bytes = download_resumable(artifact, store.partial_path(artifact.sha256), client, ticket, events, label);
        ::rmdir(store.folder().c_str());  // when nothing is kept in it
        return bytes;
      }
    }
    return updates::download(artifact, client, ticket, events, label);
  };
}

bool managed(const fs::path& bundle, const Settings& settings) {
  return os::real_folder(bundle) && os::real_folder(bundle / "Contents") &&
         plist(bundle, "CFBundleIdentifier") == settings.game_bundle_id;
}

namespace {

// The bundle's identity, its icon and its seal.
bool sealed_as_the_game(const fs::path& bundle, const Settings& settings) {
  if (!managed(bundle, settings)) return false;
  if (plist(bundle, "CFBundleExecutable") != "quillmere" || plist(bundle, "CFBundleDisplayName") != "Quillmere" ||
      plist(bundle, "CFBundleIconFile") != "Quillmere.icns")
    return false;
  std::error_code ec;
  return fs::is_regular_file(bundle / "Contents/Resources/Quillmere.icns", ec) && signed_bundle(bundle, settings);
}

// What holds of a bundle: its executable is the release's, and the bundle is sealed as the game.
struct Checked {
  bool executable = false;
  bool bundle = false;
};

Checked check(const fs::path& executable, const Artifact& expected, const Settings& settings) {
  auto bundle = bundle_of(executable);
  if (!bundle || bundle->filename() != bundle_name) return {};
  if (!same_path(executable, *bundle / executable_in_bundle)) return {};
  // The executable is hashed while the rest of the bundle is checked: the seal check reads it as
  // well, and both take the longest over the largest file.
  Checked checked;
  os::side_by_side([&] { checked.executable = intact(expected, executable); },
                   [&] { checked.bundle = sealed_as_the_game(*bundle, settings); });
  return checked;
}

}  // namespace

Result<void> verify_play(const fs::path& executable, const Artifact& expected, const Settings& settings) {
  const Checked checked = check(executable, expected, settings);
  if (!checked.executable || !checked.bundle) return fail(texts::verification_failed);
  return {};
}

Result<fs::path> prepare(const fs::path& root, const MacGame& mac_game, const std::string& game_sha256,
                         const Download& download, const Settings& settings, delta::DeltaSource* delta) {
  const fs::path app = root / bundle_name;
  const fs::path exe = app / executable_in_bundle;
  Checked installed;
  // The index and the installed bundle's listing are read while the installed bundle is checked
  // (the service is asked from this thread, as for the job's other requests).
  os::side_by_side([&] { installed = check(exe, mac_game.executable, settings); },
                   [&] {
                     if (delta && mac_game.index) delta->read_ahead(root, *mac_game.index);
                   });
  // A bundle whose seal holds is a trusted source for the next one even when its executable is
  // not this release's: every file has the digest its listing gives.
  const bool sealed = installed.bundle;
  if (installed.executable && installed.bundle) {
    bool current = true;
    if (delta && mac_game.index) {
      auto found = delta->current(root, *mac_game.index, game_sha256);
      if (!found) return fail(delta::text_of(found.error()));
      current = *found;
    }
    if (current) {
      // What an update cut off after its swap had fetched is of no use any more.
      if (delta) delta->finish(root);
      return exe;
    }
  }

  auto stage = staged(root, mac_game, download, delta, sealed);
  TRY(stage);

  const fs::path fresh = *stage / bundle_name;
  TRY(verify_play(fresh / executable_in_bundle, mac_game.executable, settings));
  if (plist(fresh, "QuillmereGameSHA256") != game_sha256) return fail(texts::verification_failed);
  // Neither ditto nor the assembly flushes what it wrote: without this, a power cut soon after
  // the swap could leave the game a bundle whose files never reached the disk.
  if (!os::make_durable(fresh)) return fail(texts::check_permissions);

  std::error_code ec;
  const bool present = fs::exists(app, ec);
  if (ec) return fail(texts::check_permissions);
  if (present) {
    if (!managed(app, settings)) return fail(texts::game_folder_in_use);
    // The folder stays; only its Contents change, in one step. The old Contents go with the stage.
    if (!rename(fresh / "Contents", app / "Contents", rename_swap)) return fail(texts::check_permissions);
  } else if (!rename(fresh, app, rename_exclusive)) {
    return fail(texts::check_permissions);
  }
  register_bundle(app);
  if (delta) delta->finish(root);
  return exe;
}

}  // namespace updates::macos::game
