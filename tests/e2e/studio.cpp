/*
 * Plays the studio's side of an end-to-end run: a data folder filled by the release tool, and the
 * service process that serves it on a given port. Publishing builds a bundle, seals it, hands it
 * to the tool and reads the resulting manifest back, so a test knows the digests it may later
 * corrupt or look for in the service log. The folder is the only link between the two halves,
 * which lets releases change while the service runs. Failures of the tool or of the service's
 * start are thrown as runtime_error.
 */
#include "studio.hpp"
#include "support/files.hpp"
#include "support/listening.hpp"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <nlohmann/json.hpp>

#include "platform/os/process.hpp"
#include "processes.hpp"

namespace e2e {

using support::listening;
using support::read_all;
using support::write_all;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

Studio::Studio(fs::path folder, int port) : folder_(std::move(folder)), data_(folder_ / "data"), port_(port) {
  log_ = folder_ / "service.log";
  fs::create_directories(data_);
  // The same 12 players and capacity of 100 that e2e_reference draws for "--world online"; change
  // both together or the picture checks stop matching.
  write_all(data_ / "status.json", R"({"players": 12, "capacity": 100, "maintenance": false})");
  fs::copy_file(fs::path(E2E_SOURCE_DIR) / "service/demo/news.json", data_ / "news.json");
  write_all(data_ / "accounts.json", "{\"accounts\":[]}\n");
}

Studio::~Studio() { stop_service(); }

void Studio::release_tool(const std::vector<std::string>& args) {
  const auto status = os::run(E2E_RELEASE, args);
  if (!status || *status != 0) throw std::runtime_error("quillmere-release " + args.front() + " failed");
}

void Studio::add_account(const std::string& username, const std::string& password) {
  // The password goes in on standard input, never on a command line.
  auto child = os::start_with_input(E2E_RELEASE, {"account", data_.string(), username});
  if (!child) throw std::runtime_error("quillmere-release did not start");
  const std::string line = password + "\n";
  const bool written = ::write(child->input.get(), line.data(), line.size()) == static_cast<ssize_t>(line.size());
  // Closing the pipe gives the child its end of input. The wait comes before the check of
  // `written`, so the child is reaped even when the write fell short.
  child->input.reset();
  const auto status = os::wait_exit(child->pid);
  if (!written || !status || *status != 0) throw std::runtime_error("account " + username + " not added");
}

Published Studio::publish(const ReleasePlan& plan) {
  const fs::path work = folder_ / ("release-" + std::to_string(plan.revision));
  fs::create_directories(work);
  fs::path game = E2E_GAME;
  if (!plan.game_mark.empty()) {
    // Bytes after the end of the program change its digest, not what it does.
    game = work / "quillmere";
    write_all(game, read_all(E2E_GAME) + plan.game_mark);
    // The marked copy is a newly written file, so it needs its execute bits set here (mode 0750).
    fs::permissions(game, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  }
  const std::string app = (work / "Quillmere.app").string();
  release_tool({"bundle", "game", "--executable", game.string(), "--icon", E2E_ICON, "--version", plan.version,
                "--out", app});
  // The levels must be in place before the seal below, which is made over the finished bundle.
  if (!plan.levels.empty()) write_all(fs::path(app) / "Contents/Resources/levels.dat", plan.levels);
  release_tool({"seal", app});

  const std::string launcher = plan.launcher_build >= 17 ? E2E_LAUNCHER_17 : E2E_LAUNCHER_16;
  std::vector<std::string> publish{"publish", "--data", data_.string(), "--game-bundle", app, "--launcher", launcher,
                                   "--version", plan.version, "--revision", std::to_string(plan.revision),
                                   "--launcher-build", std::to_string(plan.launcher_build), "--index",
                                   plan.index ? "yes" : "no"};
  if (plan.launcher_bundle) {
    const std::string bundle = (work / "Quillmere Launcher.app").string();
    release_tool({"bundle", "launcher", "--executable", launcher, "--icon", E2E_ICON, "--build",
                  std::to_string(plan.launcher_build), "--out", bundle});
    release_tool({"seal", bundle});
    publish.insert(publish.end(), {"--launcher-bundle", bundle});
  }
  release_tool(publish);

  Published out;
  out.manifest = read_all(data_ / "releases/macos-arm64.json");
  // Parsed twice because the payload is itself JSON text held in a string of the outer document.
  // `out.manifest` keeps the unparsed text, which withdraw_to writes back as it was.
  const auto payload = nlohmann::json::parse(nlohmann::json::parse(out.manifest).at("payload").get<std::string>());
  out.revision = payload.at("revision").get<std::uint64_t>();
  out.game_zip = payload.at("mac_game").at("bundle").at("sha256").get<std::string>();
  if (payload.at("mac_game").contains("index")) out.index = payload.at("mac_game").at("index").at("sha256");
  return out;
}

void Studio::tamper(const std::string& sha256) {
  const fs::path file = data_ / "artifacts" / sha256;
  std::string bytes = read_all(file);
  if (bytes.empty()) throw std::runtime_error("no artifact " + sha256);
  // XOR with a nonzero value always changes the byte (0x00 becomes 0x5a) and keeps the length, so
  // only the digest gives the damage away.
  bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x5a);
  write_all(file, bytes);
}

void Studio::withdraw_to(const Published& earlier) {
  const fs::path manifest = data_ / "releases/macos-arm64.json";
  // Written beside the manifest and then renamed over it, so a running service reads either the
  // old text or the new, never half of one.
  write_all(manifest.string() + ".part", earlier.manifest);
  fs::rename(manifest.string() + ".part", manifest);
}

void Studio::start_service() {
  if (service_) return;
  if (listening(port_))
    throw std::runtime_error("port " + std::to_string(port_) + " is taken; the end-to-end service needs it");
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
  service_ = start(Program{.path = E2E_SERVICE,
                           .args = {"--port", std::to_string(port_), "--data", data_.string()},
                           .environment = {"PATH=" + path, "HOME=" + folder_.string()},
                           .output = log_});
  if (!service_) throw std::runtime_error("quillmere-service did not start");
  const std::string ready = "listening on 127.0.0.1:" + std::to_string(port_);
  // Up to 200 rounds of 50 ms, about ten seconds.
  for (int i = 0; i < 200; ++i) {
    if (read_all(log_).find(ready) != std::string::npos) return;
    int raw = 0;
    if (::waitpid(*service_, &raw, WNOHANG) == *service_) {
      // waitpid has already reaped the child, so the pid is forgotten; otherwise stop_service
      // would signal a number that may belong to another process.
      service_.reset();
      throw std::runtime_error("quillmere-service ended: " + read_all(log_));
    }
    std::this_thread::sleep_for(50ms);
  }
  throw std::runtime_error("quillmere-service did not start listening");
}

void Studio::stop_service() {
  if (!service_) return;
  ::kill(*service_, SIGTERM);
  int raw = 0;
  ::waitpid(*service_, &raw, 0);
  service_.reset();
}

}  // namespace e2e
