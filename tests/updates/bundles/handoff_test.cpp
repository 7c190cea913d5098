// A real hand-off between two launcher processes: a build-16 launcher resumed with a ticket
// finds build 17 on the development service, installs its bundle in HOME/Applications and ends
// with Quit; the build-17 launcher inside that bundle takes the ticket from its standard input
// and carries the same player on to Ready.
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "dev_paths.hpp"
#include "support/service_fixture.hpp"
#include "updates/bundles/identity.hpp"
#include "updates/start.hpp"

namespace {

namespace fs = std::filesystem;

// ASSERT_EQ returns only from this helper, so a failed tool run does not stop the caller.
// publish_build_17 goes on with its remaining steps, and the test has to look for the recorded
// failure itself.
void must(const Finished& run) { ASSERT_EQ(run.status, 0) << run.output; }

// A data folder with a release of launcher build 17 whose bundle holds the build-17 launcher.
void publish_build_17(const TempDir& work, const fs::path& data) {
  write_text(work / "game.sh", "#!/bin/sh\necho game\n");
  ::chmod((work / "game.sh").c_str(), 0755);
  write_text(work / "standalone.sh", "#!/bin/sh\necho standalone\n");
  write_text(work / "icon.icns", "icns");
  const std::string game = (work / "Quillmere.app").string();
  const std::string launcher = (work / "Quillmere Launcher.app").string();
  must(release_tool({"bundle", "game", "--executable", (work / "game.sh").string(), "--icon",
                     (work / "icon.icns").string(), "--version", "2.0.0", "--out", game}));
  must(release_tool({"bundle", "launcher", "--executable", HANDOFF_LAUNCHER_17, "--icon", (work / "icon.icns").string(),
                     "--build", "17", "--out", launcher}));
  // Both bundles are complete before they are sealed and sealed before they are published, because
  // any later change to a file or mode would break the seal.
  must(release_tool({"seal", game, "--key", dev::bundle_private}));
  must(release_tool({"seal", launcher, "--key", dev::bundle_private}));
  must(release_tool({"publish", "--data", data.string(), "--game-bundle", game, "--launcher",
                     (work / "standalone.sh").string(), "--launcher-bundle", launcher, "--version", "2.0.0",
                     "--revision", "5", "--launcher-build", "17"}));
  write_text(data / "status.json", "{\"players\":1,\"capacity\":10,\"maintenance\":false}");
  write_text(data / "news.json", "[]");
  must(release_tool({"account", data.string(), player}, std::string(player_password) + "\n"));
}

// Polls up to 600 times, 100 ms apart, so about 60 seconds for a download, install and start. It
// tests only that the file exists, so a report must appear under its final name already complete.
// A timeout is not reported here: the file is read anyway and the caller's expectations fail.
std::string await_report(const fs::path& file) {
  for (int i = 0; i < 600 && !fs::exists(file); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  return read_text(file);
}

TEST(HandOff, Build16InstallsAndStartsBuild17WhichReachesTheSamePlayer) {
  TempDir work;
  fs::path data = work / "data";
  fs::path home = work / "home";
  fs::create_directories(home);
  // Turns a fatal failure inside must() into an end of this test, before a service is started on a
  // half-made data folder.
  ASSERT_NO_FATAL_FAILURE(publish_build_17(work, data));
  Service service(data);
  const quillmere::wire::GameTicket ticket{player, ticket_for(service)};

  ::setenv("HOME", home.c_str(), 1);
  ::setenv("HANDOFF_SERVICE_ORIGIN", ("https://127.0.0.1:" + std::to_string(service.port())).c_str(), 1);
  // HOME and the service origin are set before this call because the child takes its environment
  // from this process when it starts. HOME decides both where the reports appear and where the
  // bundle is installed.
  ASSERT_TRUE(updates::start(HANDOFF_LAUNCHER_16, {"--resume"}, ticket));

  const std::string old_launcher = await_report(home / "handoff-16");
  EXPECT_NE(old_launcher.find("build 16\n"), std::string::npos) << old_launcher;
  EXPECT_NE(old_launcher.find("Progress Downloading launcher app\n"), std::string::npos) << old_launcher;
  // ends_with makes Quit the last line of the report, so nothing may be reported after it.
  EXPECT_TRUE(old_launcher.ends_with("\nQuit\n")) << old_launcher;

  const fs::path bundle = home / "Applications/Quillmere Launcher.app";
  const std::string new_launcher = await_report(home / "handoff-17");
  // The path shows that the running program is the one inside the installed bundle, not the
  // HANDOFF_LAUNCHER_17 file it was made from.
  EXPECT_NE(new_launcher.find("build 17\nrunning " + (bundle / "Contents/MacOS/QuillmereLauncher").string() + "\n"),
            std::string::npos)
      << new_launcher;
  // The user name can only have come through the ticket passed from build 16, and 2.0.0 is the
  // version published above.
  EXPECT_TRUE(new_launcher.ends_with("\nReady " + std::string(player) + " 2.0.0\n")) << new_launcher;
  EXPECT_TRUE(updates::macos::valid(bundle, 17, build_settings()));
  ::unsetenv("HANDOFF_SERVICE_ORIGIN");
}

}  // namespace
