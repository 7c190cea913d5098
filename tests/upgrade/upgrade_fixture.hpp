#pragma once
// Launcher upgrades in a temporary HOME with a temporary folder in place of /Applications:
// launcher bundles of any build made with quillmere-release, a loopback HTTPS server that serves
// their archives and counts what it serves, and the releases that name them.
#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "loopback.hpp"
#include "platform/channel.hpp"
#include "platform/net/http.hpp"
#include "platform/settings.hpp"
#include "quillmere/wire/wire.hpp"
#include "support/folder_snapshot.hpp"
#include "support/temp_dir.hpp"
#include "updates/job.hpp"
#include "updates/macos/upgrade.hpp"
#include "updates/manifest.hpp"

namespace upgrade_test {

namespace fs = std::filesystem;

inline const quillmere::wire::GameTicket player{"fennick_7", std::string(64, 'c')};

// A program that reports its start in HOME/started-<tag>: "build <tag>", its arguments and,
// with "--resume", its standard input.
std::string reporting_program(const std::string& tag);

// A sealed "Quillmere Launcher.app" of one build whose executable reports its start under the
// build's number.
struct LauncherBuild {
  std::uint64_t build;
  fs::path app;                   // where it was made (outside every Applications folder)
  std::vector<std::uint8_t> zip;  // the release's mac_bundle
  updates::Artifact bundle;
  updates::Artifact executable;

  // `program` replaces the reporting script (for a launcher that cannot start, say).
  LauncherBuild(const fs::path& folder, std::uint64_t build, const std::string& program = {});
  // Seals and zips the bundle again after a test changed it.
  void reseal();
  // Copies the bundle into `folder` under `name`, keeping modes.
  fs::path install(const fs::path& folder, const std::string& name = "Quillmere Launcher.app") const;
};

// A release of `build` that carries the bundle and names its executable.
updates::Release release_with(const LauncherBuild& launcher);

// Serves /releases/<sha256>.bin for the archives it is given.
class ArtifactServer {
 public:
  ArtifactServer();
  void serve(const std::vector<std::uint8_t>& bytes);
  int requests() const { return requests_; }
  std::string origin() const { return server_.origin(); }

 private:
  test_updates::HttpsServer server_;
  std::mutex mutex_;
  std::map<std::string, std::string> files_;
  std::atomic<int> requests_{0};
};

// The world of one upgrade: HOME, its Applications folder, the stand-in system folder and a
// running program outside any bundle.
struct World {
  TempDir dir;
  fs::path home = dir / "home";
  fs::path user_apps = home / "Applications";
  fs::path system_apps = dir / "System Applications";
  updates::macos::Host host;
  std::string old_home;
  bool had_home = false;

  World();
  ~World();
  World(const World&) = delete;

  Settings settings(const std::string& origin = "https://127.0.0.1:1") const;
  // The report of a launcher that was started, waiting up to 10 s for it; empty if none came.
  std::string started(const std::string& tag) const;
  std::string started(std::uint64_t build) const { return started(std::to_string(build)); }
  bool was_started(const std::string& tag) const { return fs::exists(home / ("started-" + tag)); }
  bool was_started(std::uint64_t build) const { return was_started(std::to_string(build)); }
};

// Runs the upgrade against the server.
Result<void> upgrade(const World& world, const ArtifactServer& server, const updates::Release& release);

using test_support::snapshot;

}  // namespace upgrade_test
