// A job the window task gives up on: dropping its receiver never waits for the job, and the job
// runs on to its end without leaving a partial file behind.
#include <future>
#include <thread>

#include "job_fixture.hpp"
#include "main/work.hpp"
#include "stand_in.hpp"
#include "updates/bundles/game.hpp"

namespace jobs_test {
namespace {

using namespace std::chrono_literals;

TEST_F(JobTest, AbandonedJobNeverBlocksTheWindowAndLeavesNoHalfFile) {
  StandIn stand_in(manifest(), data.root);
  stand_in.hold();
  settings.service_origin = stand_in.origin();

  // The window task's side: start the job, see it waiting on the service, drop the receiver.
  auto window = std::async(std::launch::async, [&] {
    auto events = app::work(resume(), settings);
    return wait_until([&] { return stand_in.holding_request(); }, 30s);
  });
  ASSERT_EQ(window.wait_for(60s), std::future_status::ready) << "starting or dropping a job waited for it";
  ASSERT_TRUE(window.get()) << "the job never asked for the manifest";
  EXPECT_TRUE(stand_in.holding_request()) << "the job was still waiting when it was abandoned";

  stand_in.release();
  const fs::path cached = home.root() / "3.json";
  ASSERT_TRUE(wait_until([&] { return fs::exists(cached); }, 60s)) << "the abandoned job did not run to its end";
  EXPECT_EQ(read_text(cached), manifest());
  const auto published = release();
  const updates::Artifact& executable = published.mac_game->executable;
  EXPECT_TRUE(updates::macos::game::verify_play(home.root() / "Quillmere.app/Contents/MacOS/quillmere", executable,
                                                settings));
  for (const auto& entry : fs::recursive_directory_iterator(home.root()))
    EXPECT_NE(entry.path().extension(), ".part") << entry.path();
}

}  // namespace
}  // namespace jobs_test
