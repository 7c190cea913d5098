// The update sequence from a signed-in player to Ready: a fresh install, a second run that
// reuses everything, the manifest's size limit, the rollback rule and the texts of its failures.
#include <sys/stat.h>

#include "job_fixture.hpp"
#include "stand_in.hpp"
#include "support/fifo_watch.hpp"
#include "support/folder_snapshot.hpp"
#include "texts.hpp"
#include "updates/bundles/game.hpp"

namespace jobs_test {
namespace {

using Lines = std::vector<std::string>;

const Lines fresh_install{"Progress Checking for updates", "Progress Verifying game files",
                          "Progress Downloading Quillmere", "Ready"};
// Differs from a fresh install by the missing download line, which is how a test sees that the
// game was reused.
const Lines reuse{"Progress Checking for updates", "Progress Verifying game files", "Ready"};

// 0 stands for a file that cannot be examined.
ino_t inode(const fs::path& file) {
  struct stat st {};
  return ::stat(file.c_str(), &st) == 0 ? st.st_ino : 0;
}

// `published` is read before the job, so Ready is compared with what was on offer. The two clock
// readings bracket the job, and `since` has to fall between them.
TEST_F(JobTest, FreshInstallEndsReadyAndSecondRunReusesEverything) {
  const auto published = release();
  const auto before = std::chrono::steady_clock::now();
  auto events = job(resume(), settings);
  const auto after = std::chrono::steady_clock::now();

  // Fatal on a mismatch, because progress.back() below needs at least one download event.
  ASSERT_EQ(trace(events), fresh_install);
  const auto progress = fractions(events, texts::label_downloading_quillmere);
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_EQ(progress.back(), 1.0f);
  EXPECT_EQ(fractions(events, texts::label_checking_updates), std::vector<float>{0.0f});

  const auto* ready = ready_of(events);
  ASSERT_NE(ready, nullptr);
  EXPECT_EQ(ready->ticket, (updates::GameTicket{player, ticket}));
  EXPECT_EQ(ready->version, "0.9.1");
  EXPECT_EQ(ready->executable, home.root() / "Quillmere.app/Contents/MacOS/quillmere");
  EXPECT_EQ(ready->expected, published.mac_game->executable);
  EXPECT_TRUE(before <= ready->since && ready->since <= after);
  EXPECT_TRUE(updates::macos::game::verify_play(ready->executable, ready->expected, settings));

  const fs::path cached = home.root() / "3.json";
  EXPECT_EQ(read_text(cached), manifest());
  // The stand-alone launcher of a build-16 release is not this launcher's business.
  EXPECT_FALSE(fs::exists(home.root() / published.launcher.sha256));

  // Equal bytes would not show a rewrite. Replacing the file by a rename would give the name a new
  // inode, so the number is compared after the second run.
  const ino_t first = inode(cached);
  auto again = job(resume(), settings);
  ASSERT_EQ(trace(again), reuse);
  ASSERT_NE(ready_of(again), nullptr);
  EXPECT_EQ(ready_of(again)->executable, ready->executable);
  EXPECT_EQ(inode(cached), first) << "a manifest already cached is left as it is";
}

// Opening a FIFO for reading normally blocks until a writer comes, so a job that simply opened its
// cache would hang here.
TEST_F(JobTest, AFifoWhereTheManifestIsCachedIsReplacedWithoutWaitingOnIt) {
  const fs::path cached = home.root() / "3.json";
  fs::create_directories(home.root());
  ASSERT_EQ(::mkfifo(cached.c_str(), 0600), 0);
  auto events = test_support::without_waiting_on(cached, [&] { return job(resume(), settings); });
  EXPECT_EQ(trace(events), fresh_install);
  // symlink_status looks at the name itself, so a link to a regular file would not pass.
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(cached)));
  EXPECT_EQ(read_text(cached), manifest());
}

TEST_F(JobTest, ManifestOfExactly8192BytesIsAccepted) {
  serve(release(), 8192);
  // Confirms the padding took effect; otherwise the test would pass without touching the limit.
  ASSERT_EQ(manifest().size(), 8192u);
  auto events = job(resume(), settings);
  ASSERT_EQ(trace(events), fresh_install);
  EXPECT_EQ(read_text(home.root() / "3.json"), manifest());
}

// One byte over the accepted size. The extra bytes are spaces after the served envelope, so the
// size is what sets this manifest apart from the accepted one.
TEST_F(JobTest, ManifestOf8193BytesIsRefused) {
  // The development service never serves a manifest this large, so a stand-in does.
  StandIn stand_in(manifest() + std::string(8193 - manifest().size(), ' '), data.root);
  settings.service_origin = stand_in.origin();
  auto events = job(resume(), settings);
  EXPECT_EQ(trace(events), (Lines{"Progress Checking for updates", std::string("Failed ") + texts::verification_failed}));
  EXPECT_FALSE(fs::exists(home.root() / "3.json"));
}

TEST_F(JobTest, MalformedTicketsFailBeforeAnyRequest) {
  StandIn stand_in(manifest(), data.root);
  settings.service_origin = stand_in.origin();
  const std::string good(64, 'a');
  // 63 characters, 65 characters, and 64 with a final "g", which is not a hex digit.
  for (const std::string& bad : {good.substr(1), good + "a", good.substr(1) + "g"}) {
    auto events = job(updates::Resume{{player, bad}}, settings);
    EXPECT_EQ(trace(events), Lines{std::string("Failed ") + texts::verification_failed}) << bad.size();
  }
  EXPECT_EQ(stand_in.requests(), 0);
  // The same stand-in answers a well-formed ticket, so silence above was the ticket check.
  auto events = job(updates::Resume{{player, good.substr(0, 32) + "ABCDEF0123456789abcdef0123456789"}}, settings);
  EXPECT_EQ(trace(events), fresh_install);
  EXPECT_GT(stand_in.requests(), 0);
}

// A job that installed the release, or one refused at its manifest: nothing installed, nothing
// cached under `cached`.
void expect_installed_or_refused(const std::vector<updates::Event>& events, bool accepted, const fs::path& root,
                                 const std::string& cached) {
  if (accepted) {
    EXPECT_EQ(trace(events), fresh_install);
    return;
  }
  // The trace stops before "Verifying game files", so the refusal comes before the installed game
  // is looked at.
  EXPECT_EQ(trace(events), (Lines{"Progress Checking for updates", std::string("Failed ") + texts::verification_failed}));
  EXPECT_FALSE(fs::exists(root / "Quillmere.app"));
  EXPECT_FALSE(fs::exists(root / cached));
}

// A manifest cached from an earlier run in the install root.
struct Rollback {
  // The cached pair is what the root already holds, the fetched pair what the service offers next.
  std::uint64_t cached_revision, cached_build, fetched_revision, fetched_build;
  bool accepted;
};

// Neither number may go down. In the last case the revision rises from 3 to 4, yet the launcher
// build falls from 17 to 16, and that alone is enough for a refusal.
TEST_F(JobTest, OlderManifestThanTheCachedOneIsRefused) {
  const auto published = release();
  const Rollback cases[] = {
      {3, 16, 3, 16, true},   // equal revision and build pass
      {5, 16, 4, 16, false},  // older revision
      {3, 17, 4, 16, false},  // newer revision, lower launcher build
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cached_revision << "/" << c.cached_build << " then " << c.fetched_revision
                                    << "/" << c.fetched_build);
    // A home for each case, so a manifest cached by one cannot decide the next.
    Home fresh;
    auto cached = published;
    cached.revision = c.cached_revision;
    cached.launcher_build = c.cached_build;
    // Served first just to get signed bytes for the cache file. They must be copied before
    // serve(fetched) below replaces them.
    serve(cached);
    write_text(fresh.root() / (std::to_string(c.cached_revision) + ".json"), manifest());

    auto fetched = published;
    fetched.revision = c.fetched_revision;
    fetched.launcher_build = c.fetched_build;
    serve(fetched);
    // The name checked is that of the fetched revision. The older file stays in the root and is no
    // sign of a failure.
    expect_installed_or_refused(job(resume(), settings), c.accepted, fresh.root(),
                                std::to_string(c.fetched_revision) + ".json");
  }
}

// Wall-clock seconds since the Unix epoch, the scale `expires` is set on in these tests.
std::uint64_t now_seconds() {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
}

// A manifest a mirror kept serving past its expiry (and the day of clock allowance) is refused
// with its own sentence, and the game installed from the previous release stays as it was. One
// without expires, or within the allowance, installs as before.
TEST_F(JobTest, AnExpiredManifestIsRefusedAndTheInstalledGameUntouched) {
  const auto published = release();
  ASSERT_TRUE(published.expires.has_value()) << "the release tool dates what it publishes";
  // The install gives the snapshot something to protect; on an empty root an untouched game would
  // prove nothing.
  ASSERT_EQ(trace(job(resume(), settings)), fresh_install);
  const auto installed = test_support::snapshot(home.root());

  auto expired = published;
  // Newer than the cached revision 3, so the rollback rule has no reason to refuse it and the
  // expiry is what gets tested.
  expired.revision = 4;
  // Two days back, 172,800 seconds, is a full day beyond the allowance of 86,400.
  expired.expires = now_seconds() - 2 * 86'400;
  serve(expired);
  auto events = job(resume(), settings);
  EXPECT_EQ(trace(events),
            (Lines{"Progress Checking for updates", std::string("Failed ") + texts::release_out_of_date}));
  EXPECT_EQ(test_support::snapshot(home.root()), installed);
  EXPECT_FALSE(fs::exists(home.root() / "4.json"));

  const struct {
    const char* name;
    std::optional<std::uint64_t> expires;
  } accepted[] = {{"no expiry", std::nullopt}, {"within the clock allowance", now_seconds() - 23 * 3600}};
  // 23 hours are 82,800 seconds, 3,600 short of the allowance, so a slow run does not drift over
  // the edge. The revision stays 3, hence the file name checked below.
  for (const auto& c : accepted) {
    SCOPED_TRACE(c.name);
    Home fresh;
    auto fetched = published;
    fetched.expires = c.expires;
    serve(fetched);
    EXPECT_EQ(trace(job(resume(), settings)), fresh_install);
    EXPECT_EQ(read_text(fresh.root() / "3.json"), manifest());
  }
}

// The build's lowest revision holds on a fresh install, where no cached manifest sets a floor.
TEST_F(JobTest, TheBuildsFloorRevisionHoldsWithAnEmptyCache) {
  // The floors below are chosen around revision 3: none, equal and one above. Another published
  // revision would make them test something else.
  ASSERT_EQ(release().revision, 3u);
  const struct {
    std::uint64_t floor;
    bool accepted;
  } cases[] = {{0, true}, {3, true}, {4, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.floor);
    Home fresh;
    // The settings belong to the fixture and keep this value into the next round, so each case
    // sets its own.
    settings.min_revision = c.floor;
    expect_installed_or_refused(job(resume(), settings), c.accepted, fresh.root(), "3.json");
  }
}

// The blocks share one service and one ticket, so their order matters. The release without a game
// stays served after its block, and the ticket stays revoked, so a block that needs either intact
// belongs before those.
TEST_F(JobTest, FailuresEndTheJobWithTheirText) {
  {
    SCOPED_TRACE("a manifest cache that cannot be written");
    Home blocked;
    // A folder cannot be replaced by a file of the same name, even for a user whom permissions do
    // not stop. The download line in the trace shows that the failure comes after the game step
    // has begun.
    fs::create_directories(blocked.root() / "3.json");
    EXPECT_EQ(trace(job(resume(), settings)),
              (Lines{"Progress Checking for updates", "Progress Verifying game files", "Progress Downloading Quillmere",
                     std::string("Failed ") + texts::check_permissions}));
  }
  {
    SCOPED_TRACE("a release without a macOS game");
    auto bare = release();
    // There is no download line in the trace, and the manifest is not cached either, although its
    // signature and revision are in order.
    bare.mac_game.reset();
    serve(bare);
    EXPECT_EQ(trace(job(resume(), settings)),
              (Lines{"Progress Checking for updates", "Progress Verifying game files",
                     std::string("Failed ") + texts::verification_failed}));
    EXPECT_FALSE(fs::exists(home.root() / "3.json"));
  }
  {
    SCOPED_TRACE("an install root that cannot be created");
    Home blocked;
    // No folder can be made below a regular file. The trace has no "Checking for updates", so the
    // job needs its root before it reports that step.
    write_text(blocked.path() / "Library", "a file where a folder belongs");
    EXPECT_EQ(trace(job(resume(), settings)), Lines{std::string("Failed ") + texts::check_permissions});
  }
  {
    SCOPED_TRACE("a revoked ticket");
    // The status is asserted so that a failed revocation is not mistaken for a job that accepts
    // revoked tickets.
    ASSERT_EQ(https(service.url("/api/auth/revoke"), {bearer(ticket)}, "").status, 204);
    EXPECT_EQ(trace(job(resume(), settings)),
              (Lines{"Progress Checking for updates", std::string("Failed ") + texts::session_expired_sign_in}));
  }
  {
    SCOPED_TRACE("no service");
    // A copy, so the fixture's settings keep pointing at the running service. The ticket is
    // already revoked here, but with no service to say so the text is about reaching it.
    Settings nowhere = settings;
    nowhere.service_origin = "https://127.0.0.1:1";
    EXPECT_EQ(trace(job(resume(), nowhere)),
              (Lines{"Progress Checking for updates", std::string("Failed ") + texts::update_unreachable}));
  }
}

}  // namespace
}  // namespace jobs_test
