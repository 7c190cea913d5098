#include "updates/atomic_write.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>

#include "platform/os/flush.hpp"
#include "platform/os/write_all.hpp"
#include "updates/leftovers.hpp"

namespace updates {

namespace {

// Large writes are handed to the disk in steps of this size while later ones are still being
// copied in, instead of all at once by the final fsync.
constexpr std::uint64_t writeback_step = 8 << 20;

std::error_code last_error() { return {errno, std::generic_category()}; }

}  // namespace

std::filesystem::path temp_path(const std::filesystem::path& path) {
  std::string extension = ".";
  extension += process_tag();
  extension += ".part";
  return std::filesystem::path(path).replace_extension(extension);
}

Result<PendingFile, std::error_code> PendingFile::create(const std::filesystem::path& path) {
  auto temp = temp_path(path);
  int fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return fail(last_error());
  return PendingFile(path, std::move(temp), fd);
}

PendingFile::PendingFile(std::filesystem::path path, std::filesystem::path temp, int fd)
    : path_(std::move(path)), temp_(std::move(temp)), fd_(fd) {}

PendingFile::PendingFile(PendingFile&& other) noexcept
    : path_(std::move(other.path_)),
      temp_(std::move(other.temp_)),
      fd_(std::exchange(other.fd_, -1)),
      written_(other.written_),
      writeback_from_(other.writeback_from_) {}

PendingFile::~PendingFile() { discard(); }

void PendingFile::discard() {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
  ::unlink(temp_.c_str());  // a failure to remove is ignored
}

Result<void, std::error_code> PendingFile::write(std::span<const std::uint8_t> bytes) {
  if (fd_ < 0) return fail(std::make_error_code(std::errc::bad_file_descriptor));
  while (!bytes.empty()) {
    auto piece = bytes.first(static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size(), writeback_step)));
    if (!os::write_all(fd_, piece)) return fail(last_error());
    written_ += piece.size();
    bytes = bytes.subspan(piece.size());
    if (written_ - writeback_from_ >= writeback_step) {
      // Only a hint: the data reaches the disk for certain at the flush of commit.
      os::start_writeback(fd_, writeback_from_, written_ - writeback_from_);
      writeback_from_ = written_;
    }
  }
  return {};
}

Result<void, std::error_code> PendingFile::commit(bool executable) {
  if (fd_ < 0) return fail(std::make_error_code(std::errc::bad_file_descriptor));
  std::error_code error;
  if (executable && ::fchmod(fd_, 0700) != 0) {
    error = last_error();
  } else if (os::flush_to_disk(fd_) != 0) {
    error = last_error();
  }
  if (error) {
    discard();
    return fail(error);
  }
  int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0 || ::rename(temp_.c_str(), path_.c_str()) != 0) {
    error = last_error();
    ::unlink(temp_.c_str());
    return fail(error);
  }
  os::flush_folder(path_.parent_path());
  return {};
}

Result<void, std::error_code> atomic_write(const std::filesystem::path& path,
                                           std::span<const std::uint8_t> bytes, bool executable) {
  PendingFile file = TRY(PendingFile::create(path));
  TRY(file.write(bytes));
  return file.commit(executable);
}

Result<void, std::error_code> atomic_write(const std::filesystem::path& path, std::string_view bytes,
                                           bool executable) {
  return atomic_write(path, {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, executable);
}

}  // namespace updates
