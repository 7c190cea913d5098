// The hub's hero step before rendering: how often the saved look is read, how soon a change
// shows, and the frame time the figure's motion is advanced by.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "hub/hub.hpp"
#include "platform/channel.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;
using std::chrono::seconds;

// One sixtieth of a second, rounded up to whole nanoseconds: 120 frames make 2,000,000,040 ns,
// just past two seconds.
constexpr nanoseconds frame{16'666'667};

// The sender is destroyed on return, so no update can reach the hub while a test runs.
hub::Hub quiet_hub() {
  auto [sender, receiver] = channel::make<hub::Update>();
  return hub::Hub(std::move(receiver));
}

// A home folder of its own holding the game's settings file.
class HomeWithSettings : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(settings_folder());
    setenv("HOME", home_.c_str(), 1);
  }
  fs::path settings_folder() const { return home_ / "Library" / "Application Support" / "Quillmere"; }

  // Written under another name and moved into place, as the game should.
  void save(const std::string& appearance_line) const {
    // In the same folder as the final file, so the rename replaces it in one step and a reader
    // finds either the old settings or the new ones. The temporary stream closes at the end of its
    // statement, before the rename.
    const fs::path partial = settings_folder() / "settings.txt.new";
    std::ofstream(partial) << "volume=0.8\n" << appearance_line << "\nfullscreen=0\n";
    fs::rename(partial, settings_folder() / "settings.txt");
  }

  // Must be declared before home_, which is initialised from it.
  TempDir home_dir_{"portrait-home"};
  const fs::path home_ = home_dir_.path();
};

TEST_F(HomeWithSettings, ChangedLookShowsWithinTwoSecondsAndFileIsReadAtMostEveryTwo) {
  save("appearance=2,0,1,0,0,0,0,0,0");
  hub::Hub hub = quiet_hub();
  const Clock::time_point start = Clock::now();
  // Makes the look count as fresh at the start, so the first read is due only after two seconds.
  hub.look_read_at = start;

  // Matches the second saved line, whose sixth number is 3 and ninth is 6; the other fields keep
  // their defaults.
  appearance::Appearance changed;
  changed.hat_style = 3;
  changed.glow = 6;
  // Falls between the first and second reads, so the change has to wait for the second, about 0.7
  // s later.
  const nanoseconds changed_at = milliseconds(3300);

  std::vector<nanoseconds> reads;
  nanoseconds now{};
  // Captures now by reference, so each read is logged at the simulated time of the frame that
  // caused it.
  const auto counted_look = [&] {
    reads.push_back(now);
    return appearance::look();
  };
  std::optional<nanoseconds> shown_at;
  bool saved = false;
  // Time is simulated, so nothing sleeps. Frame 600 would fall at 10,000,000,200 ns, so the loop
  // ends after 599 frames.
  for (now = frame; now <= seconds(10); now += frame) {
    if (!saved && now >= changed_at) {
      save("appearance=2,0,1,0,0,3,0,0,6");
      saved = true;
    }
    hub.pose_hero(start + now, 1.0f / 60, counted_look);
    if (!shown_at && hub.look == changed) shown_at = now;
  }

  ASSERT_TRUE(shown_at.has_value());
  // The extra frame is needed because a stale look is noticed only when the next frame is posed.
  EXPECT_LE(*shown_at - changed_at, seconds(2) + frame);
  ASSERT_FALSE(reads.empty());
  EXPECT_GT(reads.front(), seconds(2));
  for (std::size_t i = 1; i < reads.size(); ++i) EXPECT_GT(reads[i] - reads[i - 1], seconds(2));
  EXPECT_EQ(reads.size(), 4u);  // at 2.02, 4.03, 6.05 and 8.07 s of 10
}

TEST(HeroLook, StaleOnlyStrictlyAfterTwoSeconds) {
  hub::Hub hub = quiet_hub();
  const Clock::time_point start = Clock::now();
  hub.look_read_at = start;
  int reads = 0;
  const auto counted = [&] {
    ++reads;
    appearance::Appearance look;
    look.wand = 4;
    return look;
  };
  hub.pose_hero(start + seconds(2), 0.016f, counted);
  EXPECT_EQ(reads, 0);
  // The read time moves only when a read happens, and then to the time passed in, not to the
  // clock's own.
  EXPECT_EQ(hub.look_read_at, start);
  hub.pose_hero(start + seconds(2) + nanoseconds(1), 0.016f, counted);
  EXPECT_EQ(reads, 1);
  EXPECT_EQ(hub.look.wand, 4u);
  EXPECT_EQ(hub.look_read_at, start + seconds(2) + nanoseconds(1));
}

// Stands in as the reader where none may be called. The failure is not fatal, so a default look is
// still returned.
appearance::Appearance no_read() {
  ADD_FAILURE() << "the look was read although it is fresh";
  return {};
}

TEST(HeroMotion, FirstFrameFacesTheDefaultFacing) {
  hub::Hub hub = quiet_hub();
  // Passing look_read_at as the current time makes the look's age zero.
  hub.pose_hero(hub.look_read_at, 1.0f / 60, no_read);
  EXPECT_TRUE(hub.preview.motion.started);
  EXPECT_EQ(hub.preview.motion.heading, -0.24f);
  EXPECT_EQ(hub.preview.motion.lean, 0);
}

struct FrameTime {
  const char* name;
  float frame_time;
  float advanced_by;  // 0: the motion stays as it was
};

class HeroFrameTime : public testing::TestWithParam<FrameTime> {};

TEST_P(HeroFrameTime, AdvancesByAtMostAFrameOfFiftyMilliseconds) {
  hub::Hub hub = quiet_hub();
  // The first advance only snaps to its target. Doing it here means the one under test eases, so
  // its result depends on the frame time.
  hub.preview.motion.advance(0.5f, 0.016f);
  hub.preview.facing = 2.0f;
  animation::Motion expected = hub.preview.motion;
  // Repeats the expected step on a copy, so the exact comparison shows which frame time the hub
  // passed on. For zero and negative times the copy stays untouched.
  if (GetParam().advanced_by > 0) expected.advance(2.0f, GetParam().advanced_by);
  hub.pose_hero(hub.look_read_at, GetParam().frame_time, no_read);
  EXPECT_EQ(hub.preview.motion, expected);
}

// Infinity and NaN must both end up as 0.05. Motion ignores a NaN frame time, so the hub has to
// replace it before advancing, or the figure would stand still.
INSTANTIATE_TEST_SUITE_P(
    Frames, HeroFrameTime,
    testing::Values(FrameTime{"short", 0.02f, 0.02f}, FrameTime{"limit", 0.05f, 0.05f},
                    FrameTime{"long", 1.5f, 0.05f},
                    FrameTime{"infinite", std::numeric_limits<float>::infinity(), 0.05f},
                    FrameTime{"not_a_number", std::numeric_limits<float>::quiet_NaN(), 0.05f},
                    FrameTime{"zero", 0.0f, 0}, FrameTime{"negative", -0.01f, 0}),
    [](const testing::TestParamInfo<FrameTime>& info) { return std::string(info.param.name); });

}  // namespace
