#pragma once
// The studio's side of an end-to-end run: the development service's data folder, filled with
// quillmere-release (accounts, the stand-in game as a sealed Quillmere.app, launcher builds,
// signed manifests), and the service itself on the test port.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

struct ReleasePlan {
  std::string version{};
  std::uint64_t revision = 1;
  int launcher_build = 16;
  // Appended to the stand-in game's executable: a non-empty mark makes a new build of the game.
  std::string game_mark{};
  bool launcher_bundle = false;  // also ship "Quillmere Launcher.app" of that build
  bool index = true;             // publish the bundle index of delta updates
  std::string levels{};          // when not empty: Contents/Resources/levels.dat of the game bundle
};

struct Published {
  std::string manifest;  // the signed envelope, as the service serves it
  std::uint64_t revision = 0;
  std::string game_zip;  // sha256 of the game bundle's zip
  std::string index;     // sha256 of its bundle index, if any
};

class Studio {
 public:
  // `folder` is the studio's own; the data folder is made inside it.
  Studio(std::filesystem::path folder, int port);
  ~Studio();
  Studio(const Studio&) = delete;
  Studio& operator=(const Studio&) = delete;

  void add_account(const std::string& username, const std::string& password);
  Published publish(const ReleasePlan& plan);
  // Flips one byte in the middle of a stored artifact, as a damaged or tampered download would.
  void tamper(const std::string& sha256);
  // Serves an earlier manifest again: the studio withdraws a broken release.
  void withdraw_to(const Published& earlier);

  void start_service();
  void stop_service();
  const std::filesystem::path& service_log() const { return log_; }

 private:
  void release_tool(const std::vector<std::string>& args);

  std::filesystem::path folder_, data_, log_;
  int port_;
  std::optional<pid_t> service_;
};

}  // namespace e2e
