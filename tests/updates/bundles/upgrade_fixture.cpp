/*
 * Makes sealed launcher bundles with the release tool, serves files over HTTP under their SHA-256
 * and runs the macOS upgrade against them in a temporary HOME. A LauncherBuild holds its bundle,
 * the zip and the hashes of both zip and executable; release_with copies those hashes into a
 * release. A test must also pass the zip to ArtifactServer::serve, or the download gets a 404. The
 * hashes are taken at sealing time, so after a change to a bundle the order is reseal,
 * release_with, serve. World changes HOME for the whole process and puts it back when destroyed.
 */
#include "upgrade_fixture.hpp"

#include <stdlib.h>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "dev_paths.hpp"
#include "platform/crypto.hpp"
#include "platform/os/process.hpp"
#include "updates/artifact.hpp"
#include "updates/client.hpp"

namespace upgrade_test {
namespace {

// ASSERT_EQ needs a function returning void, so this wrapper is what lets the LauncherBuild
// constructor use it. A failure ends only this call, and the constructor carries on.
void release_tool(const std::vector<std::string>& args) {
  ASSERT_EQ(os::run(QUILLMERE_RELEASE_BIN, args), 0) << "quillmere-release " << args[0] << " failed";
}

std::vector<std::uint8_t> bytes_of(const fs::path& file) {
  std::string text = read_text(file);
  return {text.begin(), text.end()};
}

updates::Artifact artifact_of(const std::vector<std::uint8_t>& bytes) { return {crypto::sha256_hex(bytes), bytes.size()}; }

}  // namespace

// A shell script that stands as the launcher and records its start. For build 17 started with
// --resume it writes "build 17 --resume" and then its standard input, which shows the ticket. The
// report is written as .part and renamed, so a waiting test never sees half of it.
std::string reporting_program(const std::string& b) {
  return "#!/bin/sh\nreport=\"$HOME/started-" + b + "\"\n" +
         "{ echo \"build " + b + " $*\"; if [ \"$1\" = --resume ]; then cat; fi; } > \"$report.part\"\n" +
         "mv \"$report.part\" \"$report\"\n";
}

LauncherBuild::LauncherBuild(const fs::path& folder, std::uint64_t build_number, const std::string& program_text)
    : build(build_number) {
  fs::create_directories(folder);
  fs::path program = folder / "launcher";
  write_text(program, program_text.empty() ? reporting_program(std::to_string(build)) : program_text);
  ::chmod(program.c_str(), 0755);
  write_text(folder / "icon.icns", "icns " + std::to_string(build));
  app = folder / "Quillmere Launcher.app";
  release_tool({"bundle", "launcher", "--executable", program.string(), "--icon", (folder / "icon.icns").string(),
                "--build", std::to_string(build), "--out", app.string()});
  reseal();
}

// Must follow any change to the bundle. The seal comes first because the zip has to contain it,
// and the hashes come last because they describe the finished files. The old zip is removed first;
// on the first call there is none, which fs::remove accepts.
void LauncherBuild::reseal() {
  release_tool({"seal", app.string(), "--key", dev::bundle_private});
  fs::path zip_file = app.parent_path() / "launcher.zip";
  fs::remove(zip_file);
  release_tool({"zip", app.string(), zip_file.string()});
  zip = bytes_of(zip_file);
  bundle = artifact_of(zip);
  executable = artifact_of(bytes_of(app / "Contents/MacOS/QuillmereLauncher"));
}

// The target must not exist yet: cp would put the bundle inside an existing folder instead of in
// its place.
fs::path LauncherBuild::install(const fs::path& folder, const std::string& name) const {
  fs::create_directories(folder);
  fs::path target = folder / name;
  // cp -a keeps the modes the seal lists.
  EXPECT_EQ(os::run("cp", {"-a", app.string(), target.string()}), 0);
  return target;
}

updates::Release release_with(const LauncherBuild& launcher) {
  updates::Release release;
  release.version = "1.0.0";
  release.platform = "macos-arm64";
  // Rises with the build, for example 57 for build 17, so a later build also has a later revision.
  release.revision = 40 + launcher.build;
  release.launcher_build = launcher.build;
  release.game = {std::string(64, 'a'), 1000};
  release.launcher = {std::string(64, 'b'), 2000};
  release.mac_bundle = launcher.bundle;
  release.mac_executable = launcher.executable;
  return release;
}

ArtifactServer::ArtifactServer() {
  server_.routes().Get(R"(/releases/([0-9a-f]{64})\.bin)", [this](const httplib::Request& request, httplib::Response& response) {
    // Counted before the lookup, so requests that end in a 404 are included.
    ++requests_;
    // Requests are handled on the server's own threads while the test may be adding files.
    std::lock_guard lock(mutex_);
    auto found = files_.find(request.matches[1]);
    if (found == files_.end()) {
      response.status = 404;
      return;
    }
    response.set_content(found->second, "application/octet-stream");
  });
  server_.start();
}

void ArtifactServer::serve(const std::vector<std::uint8_t>& bytes) {
  std::lock_guard lock(mutex_);
  files_[crypto::sha256_hex(bytes)] = std::string(bytes.begin(), bytes.end());
}

World::World() {
  fs::create_directories(home);
  // had_home keeps an unset HOME apart from an empty one, so the destructor can restore either.
  if (const char* previous = std::getenv("HOME")) {
    old_home = previous;
    had_home = true;
  }
  ::setenv("HOME", home.c_str(), 1);
  fs::path outside = dir / "bin/quillmere-launcher";
  // Reports a running launcher that is not inside any .app bundle. The path is captured by value
  // because the function outlives this constructor.
  host.running_executable = [outside] { return std::optional<fs::path>(outside); };
  host.system_applications = system_apps;
}

World::~World() {
  if (had_home)
    ::setenv("HOME", old_home.c_str(), 1);
  else
    ::unsetenv("HOME");
}

Settings World::settings(const std::string& origin) const {
  Settings settings = build_settings();
  settings.service_origin = origin;
  return settings;
}

// Waits up to about 10 seconds for the report of reporting_program, then reads it whether or not
// it came.
std::string World::started(const std::string& tag) const {
  fs::path report = home / ("started-" + tag);
  for (int i = 0; i < 1000 && !fs::exists(report); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return read_text(report);
}

Result<void> upgrade(const World& world, const ArtifactServer& server, const updates::Release& release) {
  Settings settings = world.settings(server.origin());
  auto client = updates::client(settings);
  TRY(client);
  auto [events, progress] = channel::make<updates::Event>();
  return updates::macos::upgrade(release, *client, player, events, settings, world.host);
}

}  // namespace upgrade_test
