// Work over many files at once: every index done exactly once whatever the thread count, folder
// listings that tell kinds without a status call, and files put in a second place unchanged.
#include <sys/stat.h>

#include <atomic>
#include <fstream>
#include <vector>

#include <gtest/gtest.h>

#include "platform/os/copy_file.hpp"
#include "platform/os/folder.hpp"
#include "platform/os/parallel.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

TEST(ForEachIndex, CallsEveryIndexOnceOnWorkersItNames) {
  struct Case {
    std::size_t count, workers;
  };
  for (const Case c : {Case{0, 4}, Case{1, 8}, Case{7, 3}, Case{5, 12}, Case{10'000, 8}, Case{100, 0}}) {
    std::vector<std::atomic<int>> calls(c.count);
    std::atomic<bool> worker_in_range{true};
    os::for_each_index(c.count, c.workers, [&](std::size_t worker, std::size_t i) {
      if (worker >= std::max<std::size_t>(c.workers, 1)) worker_in_range = false;
      ++calls[i];
    });
    for (std::size_t i = 0; i < c.count; ++i) ASSERT_EQ(calls[i], 1) << c.count << " on " << c.workers << ", " << i;
    EXPECT_TRUE(worker_in_range) << c.count << " on " << c.workers;
  }
  EXPECT_GE(os::file_workers(), 1u);
  EXPECT_LE(os::file_workers(), 8u);
}

TEST(SideBySide, BothHaveReturnedWhenItDoes) {
  std::atomic<int> done{0};
  os::side_by_side([&] { ++done; }, [&] { ++done; });
  EXPECT_EQ(done, 2);
}

TEST(SortedEntries, NamesInByteOrderWithTheirKindsNeverThroughALink) {
  TempDir dir;
  write_text(dir / "b", "file");
  fs::create_directory(dir / "a");
  fs::create_symlink("a", dir / "C");  // a link to a folder is a link
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  auto entries = os::sorted_entries(dir.path());
  ASSERT_TRUE(entries);
  using enum os::FolderEntry::Kind;
  std::vector<std::pair<std::string, os::FolderEntry::Kind>> seen;
  for (const auto& e : *entries) seen.emplace_back(e.name, e.kind);
  const std::vector<std::pair<std::string, os::FolderEntry::Kind>> expected{
      {"C", link}, {"a", folder}, {"b", regular}, {"pipe", unknown}};
  EXPECT_EQ(seen, expected);
  EXPECT_FALSE(os::sorted_entries(dir / "missing"));
  EXPECT_FALSE(os::sorted_entries(dir / "b"));
}

TEST(ShareFile, TheSecondPlaceHoldsTheSameBytesAndPermissions) {
  TempDir dir;
  write_text(dir / "from", "the bytes of a library");
  fs::permissions(dir / "from", fs::perms(0750));
  ASSERT_TRUE(os::share_file(dir / "from", dir / "to"));
  EXPECT_EQ(read_text(dir / "to"), "the bytes of a library");
  struct stat st {};
  ASSERT_EQ(::stat((dir / "to").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0750u);

  // A place already taken is never replaced; a missing source leaves nothing behind.
  write_text(dir / "taken", "mine");
  EXPECT_FALSE(os::share_file(dir / "from", dir / "taken"));
  EXPECT_EQ(read_text(dir / "taken"), "mine");
  EXPECT_FALSE(os::share_file(dir / "missing", dir / "nothing"));
  EXPECT_FALSE(fs::exists(dir / "nothing"));
}

}  // namespace
