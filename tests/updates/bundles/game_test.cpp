// The game bundle: reuse of an intact installed bundle, installs by rename or Contents swap, and
// every refusal leaving the installed bundle as it was.
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <mutex>
#include <vector>

#include <gtest/gtest.h>

#include "bundles.hpp"
#include "platform/crypto.hpp"
#include "texts.hpp"
#include "updates/artifact.hpp"
#include "updates/bundles/game.hpp"

// The order of what reaches the disk and the swap, seen by wrapping syncfs, sync_file_range and
// renameat2; syncfs can be made to fail.
namespace {
bool recording = false;
bool volume_fails = false;
std::vector<std::string> steps;
std::mutex steps_lock;  // files are flushed on several threads

void record(const char* step) {
  std::lock_guard hold(steps_lock);
  steps.push_back(step);
}
}  // namespace

extern "C" int syncfs(int fd) {
  using Fn = int (*)(int);
  static Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "syncfs"));
  if (recording) record("syncfs");
  if (volume_fails) {
    errno = EIO;
    return -1;
  }
  return real(fd);
}

extern "C" int sync_file_range(int fd, off_t from, off_t length, unsigned int flags) {
  using Fn = int (*)(int, off_t, off_t, unsigned int);
  static Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "sync_file_range"));
  if (recording && flags == (SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER))
    record("file");
  return real(fd, from, length, flags);
}

extern "C" int renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned int flags) {
  using Fn = int (*)(int, const char*, int, const char*, unsigned int);
  static Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "renameat2"));
  if (recording) record("rename");
  return real(from_dir, from, to_dir, to, flags);
}

namespace {

using namespace bundle_test;
namespace game = updates::macos::game;

updates::Artifact artifact_of(const std::vector<std::uint8_t>& bytes) {
  return {crypto::sha256_hex(bytes), bytes.size()};
}

// One published game build: its zip and the MacGame record of a release carrying it.
struct Build {
  fs::path app;
  std::vector<std::uint8_t> zip;
  updates::MacGame record;
  std::string game_sha256;  // what its Info.plist declares

  Build(const fs::path& folder, const std::string& words) : app(game_bundle(folder, words)), zip(zipped(app)) {
    record = {artifact_of(zip), artifact_of(read_bytes(app / game::executable_in_bundle))};
    game_sha256 = record.executable.sha256;
  }
};

struct GameBundle : testing::Test {
  TempDir dir;
  fs::path root = dir / "root";
  fs::path app = root / "Quillmere.app";
  fs::path exe = app / "Contents/MacOS/quillmere";
  Build v1{dir / "v1", "first"};
  Build v2{dir / "v2", "second"};
  int downloads = 0;
  updates::Artifact asked;  // what the last download was for

  void SetUp() override { fs::create_directories(root); }

  // A download step that serves `build`'s zip, or fails the test when `build` is null.
  game::Download serving(const Build* build) {
    return [this, build](const updates::Artifact& artifact, const char* label) -> Result<std::vector<std::uint8_t>> {
      ++downloads;
      asked = artifact;
      EXPECT_STREQ(label, texts::label_downloading_quillmere);
      if (!build) {
        ADD_FAILURE() << "nothing should be downloaded";
        return fail(texts::release_unavailable);
      }
      return build->zip;
    };
  }

  Result<fs::path> prepare(const Build& build, const game::Download& download) {
    return game::prepare(root, build.record, build.game_sha256, download, settings());
  }
  Result<fs::path> prepare(const Build& build) { return prepare(build, serving(&build)); }

  void install(const Build& build) {
    auto installed = prepare(build);
    ASSERT_TRUE(installed) << installed.error();
    ASSERT_EQ(*installed, exe);
  }
};

// A power cut soon after an install must not leave a bundle whose files never reached the disk:
// every file of the new bundle is flushed, then the file system, and only then is it swapped in.
// When the disk cannot flush, nothing is swapped.
TEST_F(GameBundle, TheNewBundleIsOnTheDiskBeforeItsSwap) {
  install(v1);
  std::size_t files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(v2.app))
    if (entry.is_regular_file() && !entry.is_symlink()) ++files;
  ASSERT_GT(files, 3u);

  volume_fails = true;
  recording = true;
  auto refused = prepare(v2);
  recording = false;
  volume_fails = false;
  ASSERT_FALSE(refused);
  EXPECT_STREQ(refused.error(), texts::check_permissions);
  EXPECT_EQ(std::count(steps.begin(), steps.end(), "rename"), 0) << "swapped although the disk refused the flush";
  EXPECT_EQ(read_text(exe), "#!/bin/sh\necho first\n");

  steps.clear();
  recording = true;
  auto installed = prepare(v2);
  recording = false;
  ASSERT_TRUE(installed) << installed.error();
  EXPECT_EQ(read_text(exe), "#!/bin/sh\necho second\n");
  const std::vector<std::string> wanted = [&] {
    std::vector<std::string> w(files, "file");
    w.insert(w.end(), {"syncfs", "rename"});
    return w;
  }();
  EXPECT_EQ(steps, wanted);
}

TEST_F(GameBundle, FreshInstallIsRenamedIntoPlaceAndPassesThePlayCheck) {
  auto installed = prepare(v1);
  ASSERT_TRUE(installed) << installed.error();
  EXPECT_EQ(*installed, exe);
  EXPECT_EQ(downloads, 1);
  EXPECT_EQ(asked, v1.record.bundle);
  EXPECT_EQ(read_text(exe), "#!/bin/sh\necho first\n");
  EXPECT_TRUE(game::verify_play(exe, v1.record.executable, settings()));
  EXPECT_TRUE(game::managed(app, settings()));
  EXPECT_TRUE(stages_in(root).empty());
}

TEST_F(GameBundle, AnInstalledBundleThatPassesIsReusedWhateverTheReleaseDeclares) {
  install(v1);
  updates::MacGame record = v1.record;
  record.bundle = v2.record.bundle;
  auto reused = game::prepare(root, record, "a different game digest", serving(nullptr), settings());
  ASSERT_TRUE(reused) << reused.error();
  EXPECT_EQ(downloads, 1);
}

TEST_F(GameBundle, ANewBuildSwapsContentsAndKeepsTheBundleFolder) {
  install(v1);
  struct stat before {};
  ::stat(app.c_str(), &before);
  auto updated = prepare(v2);
  ASSERT_TRUE(updated) << updated.error();
  struct stat after {};
  ::stat(app.c_str(), &after);
  EXPECT_EQ(before.st_ino, after.st_ino);
  EXPECT_EQ(read_text(exe), "#!/bin/sh\necho second\n");
  EXPECT_TRUE(game::verify_play(exe, v2.record.executable, settings()));
  EXPECT_TRUE(stages_in(root).empty());
}

TEST_F(GameBundle, OneChangedByteInTheExecutableForcesANewDownload) {
  install(v1);
  write_text(exe, "#!/bin/sh\necho firsT\n");
  auto played = game::verify_play(exe, v1.record.executable, settings());
  ASSERT_FALSE(played);
  EXPECT_STREQ(played.error(), texts::verification_failed);
  install(v1);
  EXPECT_EQ(downloads, 2);
  EXPECT_EQ(read_text(exe), "#!/bin/sh\necho first\n");
}

TEST_F(GameBundle, AFolderInUseIsLeftAlone) {
  fs::rename(v1.app, dir / "elsewhere.app");
  fs::create_directory_symlink(dir / "elsewhere.app", app);
  auto refused = prepare(v1);
  ASSERT_FALSE(refused);
  EXPECT_STREQ(refused.error(), texts::game_folder_in_use);
  EXPECT_TRUE(fs::is_symlink(app));
  EXPECT_TRUE(stages_in(root).empty());

  fs::remove(app);
  write_info_plist(app, {{"CFBundleIdentifier", "com.example.another"}});
  const Snapshot foreign = snapshot(app);
  refused = prepare(v1);
  ASSERT_FALSE(refused);
  EXPECT_STREQ(refused.error(), texts::game_folder_in_use);
  EXPECT_EQ(snapshot(app), foreign);
}

TEST_F(GameBundle, FailedInstallsLeaveThePreviousBundleUntouched) {
  install(v1);
  write_text(exe, "#!/bin/sh\necho tampered\n");  // so that every install below is tried
  const Snapshot previous = snapshot(app);

  Build tampered{dir / "v3", "third"};
  write_text(tampered.app / "Contents/Resources/extra", "not sealed");
  tampered.zip = zipped(tampered.app);

  struct Case {
    const char* name;
    const Build* build;
    std::string declared;
    game::Download download;
    const char* text;
  };
  const Case cases[] = {
      {"another game digest declared", &v2, "another digest", serving(&v2), texts::verification_failed},
      {"a broken seal", &tampered, tampered.game_sha256, serving(&tampered), texts::verification_failed},
      {"an executable other than the release's", &v1, v1.game_sha256, serving(&v2), texts::verification_failed},
      {"an archive that does not unpack", &v1, v1.game_sha256,
       [](const updates::Artifact&, const char*) -> Result<std::vector<std::uint8_t>> {
         return std::vector<std::uint8_t>{'n', 'o'};
       },
       texts::verification_failed},
      {"a failed download", &v1, v1.game_sha256,
       [](const updates::Artifact&, const char*) -> Result<std::vector<std::uint8_t>> {
         return fail(texts::download_interrupted);
       },
       texts::download_interrupted},
  };
  for (const auto& c : cases) {
    auto result = game::prepare(root, c.build->record, c.declared, c.download, settings());
    ASSERT_FALSE(result) << c.name;
    EXPECT_STREQ(result.error(), c.text) << c.name;
    EXPECT_EQ(snapshot(app), previous) << c.name;
    EXPECT_TRUE(stages_in(root).empty()) << c.name;
  }
}

TEST_F(GameBundle, AnInstallRootThatRefusesTheStageAsksForPermissionsAndSpace) {
  install(v1);
  write_text(exe, "#!/bin/sh\necho tampered\n");  // so that the installed bundle is not reused
  const Snapshot previous = snapshot(app);
  fs::permissions(root, fs::perms::owner_read | fs::perms::owner_exec);
  // Not the Applications folder's sentence: the player's own install root is what refuses.
  EXPECT_TRUE(unprivileged(dir.path(), [&] {
    auto result = prepare(v2);
    ::_exit(!result && result.error() == texts::check_permissions ? 0 : 1);
  }));
  fs::permissions(root, fs::perms::owner_all);
  EXPECT_EQ(snapshot(app), previous);
  EXPECT_TRUE(stages_in(root).empty());
}

TEST_F(GameBundle, ADiskThatFillsWhileUnpackingIsNoBadRelease) {
  // A megabyte of zeros: the zip stays far below the limit, the unpacked file does not.
  constexpr std::uint64_t limit = 256u << 10;
  Build large{dir / "large", "large"};
  write_text(large.app / "Contents/Resources/zeros", std::string(1u << 20, '\0'));
  reseal(large.app);
  large.zip = zipped(large.app);
  large.record.bundle = artifact_of(large.zip);
  ASSERT_LT(large.zip.size(), limit);

  auto prepare_large = [&]() -> Result<void> {
    auto installed = prepare(large);
    TRY(installed);
    return {};
  };
  {
    SCOPED_TRACE("first install");
    EXPECT_EQ(under_file_limit(limit, prepare_large), texts::check_permissions);
    EXPECT_FALSE(fs::exists(app));
    EXPECT_TRUE(stages_in(root).empty());
  }
  {
    SCOPED_TRACE("update");
    install(v1);
    write_text(exe, "#!/bin/sh\necho tampered\n");  // so that the installed bundle is not reused
    const Snapshot previous = snapshot(app);
    EXPECT_EQ(under_file_limit(limit, prepare_large), texts::check_permissions);
    EXPECT_EQ(snapshot(app), previous);
    EXPECT_TRUE(stages_in(root).empty());
  }
  // The same release installs where the disk has room.
  EXPECT_TRUE(prepare(large));
}

TEST_F(GameBundle, ThePlayCheckRefusesAnythingButTheExecutableOfAManagedGameBundle) {
  install(v1);
  const auto& expected = v1.record.executable;

  fs::copy_file(exe, dir / "quillmere");
  fs::create_directories(dir / "Other.app/Contents/MacOS");
  fs::copy_file(exe, dir / "Other.app/Contents/MacOS/quillmere");
  const fs::path refused[] = {
      dir / "quillmere",                                 // a copy outside any bundle
      dir / "Other.app/Contents/MacOS/quillmere",        // inside a bundle of another name
      app / "Contents/Resources/../MacOS/quillmere",     // not the bundle's main executable path
  };
  for (const auto& path : refused) {
    auto played = game::verify_play(path, expected, settings());
    ASSERT_FALSE(played) << path;
    EXPECT_STREQ(played.error(), texts::verification_failed);
  }
  EXPECT_TRUE(game::verify_play(exe, expected, settings()));
  EXPECT_FALSE(game::verify_play(exe, v2.record.executable, settings()));

  fs::remove(app / "Contents/Resources/Quillmere.icns");
  EXPECT_FALSE(game::verify_play(exe, expected, settings()));
}

}  // namespace
