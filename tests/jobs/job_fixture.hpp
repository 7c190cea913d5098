#pragma once
// Whole jobs against the development service: a published release, a signed-in player, a HOME
// of the test's own, and every event a job sends, read in order.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/settings.hpp"
#include "service/release_record.hpp"
#include "support/service_fixture.hpp"
#include "support/temp_home.hpp"
#include "jobs/job.hpp"
#include "jobs/run.hpp"

namespace jobs_test {

namespace fs = std::filesystem;

using Home = TempHome;

// Whether `done` holds within the limit, asked every 5 ms.
bool wait_until(const std::function<bool()>& done, std::chrono::seconds limit);

// Every event of a job until its final one; fails the test when the job sends nothing final
// within the limit or the channel closes without it.
std::vector<updates::Event> drain(channel::Receiver<updates::Event>& events,
                                  std::chrono::seconds limit = std::chrono::seconds(90));

// The job run by app::work, drained.
std::vector<updates::Event> job(updates::Input input, const Settings& settings);
// The job run by updates::run on this thread with `running` as this program's executable;
// the final event or text is appended as Failed.
std::vector<updates::Event> job(updates::Input input, const Settings& settings, const updates::ExecutablePath& running);

// One line per event, with runs of Progress events of one label folded into one line:
// "Progress Checking for updates", "Notice Release verification failed.", "Ready", ...
std::vector<std::string> trace(const std::vector<updates::Event>& events);
// The fractions of the Progress events with this label, in order.
std::vector<float> fractions(const std::vector<updates::Event>& events, const char* label);
const updates::Ready* ready_of(const std::vector<updates::Event>& events);

// Records how it was started in HOME/handoff (its path, its arguments, the line on its
// standard input), so a test can see a launcher taking over.
std::string handoff_script(const std::string& tag);
struct Handoff {
  std::string program, arguments, line;
};
// Waits up to ten seconds for HOME/handoff.
std::optional<Handoff> wait_for_handoff(const fs::path& home);

// Launcher bundles for a release: sealed with the development bundle key, zipped and stored in
// the data folder as mac_bundle and mac_executable. `build` is the bundle's own build number.
struct LauncherBundle {
  service::Artifact zip;
  service::Artifact executable;
};

// The development service on a published release, and a ticket of its player.
class JobTest : public ::testing::Test {
 protected:
  JobTest();

  // The data folder's release as published.
  service::ReleaseRecord release() const;
  // Signs the record with the development release key and serves it; `size` pads the envelope
  // with trailing white space to exactly that many bytes.
  void serve(const service::ReleaseRecord& release, std::size_t size = 0);
  std::string manifest() const;  // the served envelope bytes
  // A file stored in the data folder as an artifact.
  service::Artifact store(const fs::path& file);
  service::Artifact store_text(const std::string& name, const std::string& content);
  LauncherBundle launcher_bundle(std::uint64_t build, const std::string& executable);

  updates::Input resume() const { return updates::Resume{{player, ticket}}; }

  Home home;
  DataFolder data;
  Service service{data.root};
  Settings settings;
  std::string ticket;
};

}  // namespace jobs_test
