// Reading files that someone else may have placed: regular files only, opened without waiting,
// never read past the cap.
#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "platform/os/regular_file.hpp"
#include "support/fifo_watch.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

// The error of a read, or no error when it succeeded.
template <typename T>
std::error_code error_of(const std::expected<T, std::error_code>& read) {
  // Success gives the zero code, which equals none of the errc values below, so an unexpected
  // success fails the comparison.
  return read ? std::error_code{} : read.error();
}

TEST(RegularFile, ReadsUpToTheCapAndNotOneByteMore) {
  TempDir dir;
  const std::string bytes(40'000, 'q');  // more than one read's chunk
  write_text(dir / "file", bytes);
  EXPECT_EQ(os::read_regular(dir / "file"), bytes);
  // A cap equal to the size is enough; one byte less gives an error, not the first 39,999 bytes.
  EXPECT_EQ(os::read_regular(dir / "file", bytes.size()), bytes);
  EXPECT_EQ(error_of(os::read_regular(dir / "file", bytes.size() - 1)), std::errc::file_too_large);
  // Zero is a real cap, not a request for no limit; only the empty file below fits it.
  EXPECT_EQ(error_of(os::read_regular(dir / "file", 0)), std::errc::file_too_large);
  write_text(dir / "empty", "");
  EXPECT_EQ(os::read_regular(dir / "empty", 0), "");
}

TEST(RegularFile, AnythingButARegularFileIsRefusedWithoutWaiting) {
  TempDir dir;
  write_text(dir / "file", "content");
  fs::create_symlink(dir / "file", dir / "link");
  fs::create_directory(dir / "folder");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);

  EXPECT_EQ(os::read_regular(dir / "link"), "content");
  // The cap of 100 leaves room for the seven bytes of content, so only the link can cause this
  // refusal.
  EXPECT_FALSE(os::read_regular(dir / "link", 100, os::Links::refuse));
  EXPECT_EQ(error_of(os::read_regular(dir / "missing")), std::errc::no_such_file_or_directory);
  EXPECT_EQ(error_of(os::read_regular(dir / "folder")), std::errc::invalid_argument);
  // Opening a fifo read-only blocks until a writer comes unless O_NONBLOCK is set, so its kind has
  // to be found out without that wait.
  EXPECT_EQ(error_of(test_support::without_waiting_on(dir / "fifo", [&] { return os::read_regular(dir / "fifo"); })),
            std::errc::invalid_argument);
  EXPECT_EQ(error_of(os::open_regular("/dev/null")), std::errc::invalid_argument);
}

TEST(RegularFile, TheDescriptorReadsInBlockingMode) {
  TempDir dir;
  write_text(dir / "file", "abc");
  auto fd = os::open_regular(dir / "file");
  ASSERT_TRUE(fd);
  // O_NONBLOCK, if the open used it, has to be off again on the descriptor handed out.
  EXPECT_EQ(::fcntl(fd->get(), F_GETFL) & O_NONBLOCK, 0);
  std::uint8_t buffer[8];
  EXPECT_EQ(os::read_some(*fd, buffer), 3u);
  EXPECT_EQ(os::read_some(*fd, buffer), 0u);
}

}  // namespace
