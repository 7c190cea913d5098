// The staging folder: a release zip unpacked with its modes, one stage per process and parent,
// removal with its owner, and archives that try to reach outside refused.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include <gtest/gtest.h>

#include <functional>

#include "bundles.hpp"
#include "platform/bundle/seal.hpp"
#include "texts.hpp"
#include "updates/leftovers.hpp"
#include "updates/bundles/stage.hpp"
#include "updates/bundles/tools.hpp"
#include "zip_maker.hpp"

namespace {

using namespace bundle_test;
using updates::macos::Stage;

// Uses lstat, so a link gives its own mode and not its target's. The mask drops the file type and
// keeps the permission, set-id and sticky bits: a regular file's 0100755 becomes 0755. A path that
// cannot be examined gives 0, since st starts zeroed.
unsigned mode_of(const fs::path& path) {
  struct stat st {};
  ::lstat(path.c_str(), &st);
  return st.st_mode & 07777;
}

TEST(Stage, UnpacksAReleasedBundleWithItsModesAndIsRemovedWithItsOwner) {
  TempDir dir;
  auto archive = zipped(game_bundle(dir / "made", "hello"));
  fs::create_directory(dir / "root");
  fs::path where;
  {
    auto stage = Stage::extract(dir / "root", archive);
    ASSERT_TRUE(stage) << text_of(stage.error());
    where = stage->path();
    // The process tag in the folder name keeps the stages of different processes under one parent
    // apart.
    EXPECT_EQ(where, dir / "root" / (".quillmere-update-" + updates::process_tag()));
    EXPECT_EQ(mode_of(where), 0700u);
    EXPECT_EQ(read_bytes(where / "update.zip"), archive);
    EXPECT_EQ(mode_of(where / "Quillmere.app/Contents/MacOS/quillmere"), 0755u);
    EXPECT_TRUE(updates::macos::signed_bundle(where / "Quillmere.app", settings()));
  }
  // The stage went out of scope at the brace above, and its destructor takes the folder, the zip
  // and the unpacked bundle with it.
  EXPECT_FALSE(fs::exists(where));
}

TEST(Stage, ReadOnlyFoldersFromTheArchiveGoWithIt) {
  using E = ZipEntry;
  TempDir dir;
  fs::create_directory(dir / "root");
  // Neither folder has write permission, so an ordinary user cannot delete what is in them until
  // the modes are changed. A plain recursive removal would fail here.
  auto stage = Stage::extract(dir / "root", make_zip({{E::Folder, "App/", "", 0555},
                                                    {E::Folder, "App/Contents/", "", 0500},
                                                    {E::File, "App/Contents/file", "data", 0444}}));
  ASSERT_TRUE(stage) << text_of(stage.error());
  const fs::path where = stage->path();
  ASSERT_EQ(mode_of(where / "App/Contents"), 0500u);
  // Root ignores permission bits and would hide the problem, so the removal runs unprivileged.
  // Moving the stage into a local makes its destructor run inside that call.
  ASSERT_TRUE(unprivileged(dir.path(), [&] { Stage dropped = std::move(*stage); }));
  EXPECT_FALSE(fs::exists(where));
}

TEST(Stage, OnlyOnePerParentAtATimeAndNoMissingParentIsMade) {
  TempDir dir;
  auto archive = zipped(game_bundle(dir / "made", "hello"));
  {
    auto first = Stage::extract(dir.path(), archive);
    ASSERT_TRUE(first);
    // The first stage is still alive, so its folder already has the name the second one needs. The
    // refusal must leave the first stage's files as they were, which the last check in this block
    // shows.
    auto second = Stage::extract(dir.path(), archive);
    ASSERT_FALSE(second);
    EXPECT_STREQ(text_of(second.error()), texts::app_update_pending);
    EXPECT_TRUE(fs::exists(first->path() / "Quillmere.app/Contents/Info.plist"));
  }
  // Works again once the first stage is gone. The result is a temporary, so this stage too is
  // removed at the end of the statement.
  EXPECT_TRUE(Stage::extract(dir.path(), archive));

  auto orphan = Stage::extract(dir / "missing", archive);
  ASSERT_FALSE(orphan);
  EXPECT_STREQ(text_of(orphan.error()), texts::app_update_pending);
  EXPECT_FALSE(fs::exists(dir / "missing"));
}

TEST(Stage, AnArchiveThatDoesNotUnpackLeavesNothing) {
  TempDir dir;
  // Starts with the signature of a zip entry, so looking at the first four bytes is not enough to
  // refuse it.
  const std::vector<std::uint8_t> not_a_zip = {'P', 'K', 3, 4, 'n', 'o', 'p', 'e'};
  auto stage = Stage::extract(dir.path(), not_a_zip);
  ASSERT_FALSE(stage);
  EXPECT_STREQ(text_of(stage.error()), texts::verification_failed);
  EXPECT_TRUE(stages_in(dir.path()).empty());
}

TEST(Stage, AnEntryWhoseBytesDoNotMatchItsCrcIsRefused) {
  using E = ZipEntry;
  TempDir dir;
  const std::string content = "the bytes this entry's CRC was computed over";
  // Stored without compression, so the content lies in the archive byte for byte and the search
  // below can find it. The unchanged archive is unpacked first, so that the later refusal can only
  // come from the altered byte.
  auto archive = make_zip({{E::Folder, "Quillmere.app/", ""}, {E::File, "Quillmere.app/data", content}},
                          Compression::store);
  ASSERT_TRUE(Stage::extract(dir.path(), archive)) << "the archive as made unpacks";

  auto stored = std::search(archive.begin(), archive.end(), content.begin(), content.end());
  ASSERT_NE(stored, archive.end());
  *stored ^= 0x20;  // "The bytes ...": same size, another CRC
  auto stage = Stage::extract(dir.path(), archive);
  ASSERT_FALSE(stage);
  EXPECT_STREQ(text_of(stage.error()), texts::verification_failed);
  EXPECT_TRUE(stages_in(dir.path()).empty());
}

TEST(Stage, EntriesReachingOutsideAreRefusedAndNothingIsWrittenOutside) {
  using E = ZipEntry;
  struct Case {
    const char* name;
    std::vector<ZipEntry> entries;
  };
  TempDir dir;
  // Lies inside the test's folder, so a file written through the absolute path would show in the
  // snapshot.
  const std::string absolute = (dir / "absolute-target").string();
  // The two chained links look harmless as text: x/up/.. seems to be x. But x/up points to the
  // stage itself, so the .. after it leads to the stage's parent. The dangling one ends in a name
  // that does not exist, so a check that needs an existing target would not notice it.
  const Case cases[] = {
      {"a ../ entry", {{E::File, "Quillmere.app/ok", "ok"}, {E::File, "../escaped", "x"}}},
      {"a ../ inside an entry", {{E::File, "Quillmere.app/../../escaped", "x"}}},
      {"an absolute path", {{E::File, absolute, "x"}}},
      {"a link leaving the stage", {{E::Link, "Quillmere.app/out", "../../.."}}},
      {"an absolute link", {{E::Link, "Quillmere.app/out", "/etc"}}},
      {"a link through another link",
       {{E::Folder, "x/", ""}, {E::Link, "x/up", ".."}, {E::Link, "out", "x/up/.."}}},
      {"a dangling link through another link",
       {{E::Folder, "x/", ""}, {E::Link, "x/up", ".."}, {E::Link, "out", "x/up/../missing"}}},
      {"a file written through a link", {{E::Link, "inside", "."}, {E::File, "inside/file", "x"}}},
  };
  // The stage sits two folders below the one being watched, so that ../escaped, which would land
  // in outer/parent, is still covered by the snapshot.
  fs::create_directories(dir / "outer/parent");
  const Snapshot before = snapshot(dir.path());
  for (const auto& c : cases) {
    auto stage = Stage::extract(dir / "outer/parent", make_zip(c.entries));
    ASSERT_FALSE(stage) << c.name;
    EXPECT_STREQ(text_of(stage.error()), texts::verification_failed) << c.name;
    // An equal snapshot also means that the refused stage itself has been removed, since it would
    // lie under the same folder.
    EXPECT_EQ(snapshot(dir.path()), before) << c.name;
  }
}

TEST(Stage, LinksThatStayInsideAreKept) {
  using E = ZipEntry;
  TempDir dir;
  // A link may contain .. as long as it ends inside: from App, Contents/../Contents/real is
  // App/Contents/real. App has no entry of its own and is made on the way to App/Contents.
  auto stage = Stage::extract(dir.path(), make_zip({{E::Folder, "App/Contents/", "", 0755},
                                                    {E::File, "App/Contents/real", "data", 0600},
                                                    {E::Link, "App/Contents/alias", "real"},
                                                    {E::Link, "App/top", "Contents/../Contents/real"}}));
  ASSERT_TRUE(stage) << text_of(stage.error());
  EXPECT_EQ(read_text(stage->path() / "App/top"), "data");
  EXPECT_EQ(mode_of(stage->path() / "App/Contents/real"), 0600u);
}

}  // namespace
