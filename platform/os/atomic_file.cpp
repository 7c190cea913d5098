/*
 * Writes a file under a fresh temporary name, renames it into place, and sweeps temporaries that
 * earlier runs left behind. PendingFile::create claims a name, write appends, and commit flushes
 * if asked to, closes and renames. fd_ ties these together: -1 means committed, discarded or moved
 * from, with nothing left for the destructor to clean up. The sweep finds its files by parsing the
 * tag out of the name, so tag_of must accept whatever write_tag and temp_path produce.
 */
#include "platform/os/atomic_file.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <random>
#include <utility>

#include "platform/os/flush.hpp"
#include "platform/os/write_all.hpp"

namespace os {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view temp_suffix = ".part";

// Large writes are handed to the disk in steps of this size while later ones are still being
// copied in, instead of all at once by the final fsync.
constexpr std::uint64_t writeback_step = 8 << 20;

std::error_code last_error() { return {errno, std::generic_category()}; }

// Fills from the last digit backwards, so the result has exactly `digits` characters, with higher
// bits dropped: hex_of(26, 4) gives "001a".
std::string hex_of(std::uint64_t value, int digits) {
  std::string out(static_cast<std::size_t>(digits), '0');
  for (int i = digits - 1; i >= 0; --i, value >>= 4) out[static_cast<std::size_t>(i)] = "0123456789abcdef"[value & 15];
  return out;
}

bool all_of(std::string_view text, std::string_view allowed) {
  return !text.empty() && text.find_first_not_of(allowed) == std::string_view::npos;
}

// The tag of a temporary name, or empty.
std::string_view tag_of(std::string_view name) {
  // For "42.123-00ab.part" the suffix goes first, then the last dot splits off "123-00ab". The
  // result points into the caller's text, which must outlive it.
  if (!name.ends_with(temp_suffix)) return {};
  name.remove_suffix(temp_suffix.size());
  auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  std::string_view tag = name.substr(dot + 1);
  auto dash = tag.find('-');
  if (dash == std::string_view::npos) return all_of(tag, "0123456789") ? tag : std::string_view{};
  const bool ok = all_of(tag.substr(0, dash), "0123456789") && all_of(tag.substr(dash + 1), "0123456789abcdef");
  return ok ? tag : std::string_view{};
}

bool process_ended(std::string_view tag) {
  pid_t pid = 0;
  auto digits = tag.substr(0, tag.find('-'));
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
  // A pid that does not parse, does not fit or is not positive counts as still running, so its
  // file stays; kill() with pid 0 would ask about our own process group instead.
  if (ec != std::errc() || end != digits.data() + digits.size() || pid <= 0) return false;
  // EPERM: it runs, as another user.
  return ::kill(pid, 0) != 0 && errno == ESRCH;
}

// One tag per write: the process tag and a count, so that two writes never share a name.
std::string write_tag() {
  static std::atomic<std::uint64_t> count{0};
  // The count follows without a separator, so tag_of still reads "<pid>-<hex>": "123-0011aabb" and
  // count 26 give "123-0011aabb001a".
  return process_tag() + hex_of(count.fetch_add(1), 4);
}

}  // namespace

std::string process_tag() {
  static const std::string tag = [] {
    std::uint64_t bits = 0;
    try {
      std::random_device source;
      bits = source();
    } catch (...) {
    }
    // Without the random source the clock still tells two runs apart.
    bits ^= static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    return std::to_string(::getpid()) + "-" + hex_of(bits, 8);
  }();
  return tag;
}

fs::path temp_path(const fs::path& path, std::string_view tag) {
  std::string extension = ".";
  extension += tag;
  extension += temp_suffix;
  return fs::path(path).replace_extension(extension);
}

bool is_temp_name(std::string_view name) { return !tag_of(name).empty(); }

void remove_temporaries(const fs::path& folder, Leftovers which) {
  std::error_code ec;
  for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const std::string_view tag = tag_of(name);
    if (tag.empty()) continue;
    struct stat st {};
    if (::lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    // With Leftovers::all this test does not apply, so files of writers still running go too;
    // of_ended_processes keeps those, our own included.
    if (which == Leftovers::of_ended_processes && !process_ended(tag)) continue;
    ::unlink(it->path().c_str());
  }
}

Result<PendingFile, std::error_code> PendingFile::create(const fs::path& path, WriteOptions options) {
  // A name taken by a leftover of an earlier process (its counting started again) is skipped.
  for (int attempt = 0;; ++attempt) {
    auto temp = temp_path(path, write_tag());
    // O_EXCL makes creating the file the claim on its name: an existing file or link gives EEXIST
    // and is not opened.
    int fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, options.mode);
    if (fd >= 0) return PendingFile(path, std::move(temp), fd, options.durable);
    // EEXIST goes round again with the next count, up to 17 tries in all (attempt 0 to 16); other
    // errors end it at once.
    if (errno != EEXIST || attempt == 16) return fail(last_error());
  }
}

PendingFile::PendingFile(fs::path path, fs::path temp, int fd, bool durable)
    : path_(std::move(path)), temp_(std::move(temp)), fd_(fd), durable_(durable) {}

// The moved-from object is left with -1, so its destructor neither closes the descriptor nor
// unlinks the temporary that the new owner still needs.
PendingFile::PendingFile(PendingFile&& other) noexcept
    : path_(std::move(other.path_)),
      temp_(std::move(other.temp_)),
      fd_(std::exchange(other.fd_, -1)),
      durable_(other.durable_),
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
    if (!write_all(fd_, piece)) return fail(last_error());
    written_ += piece.size();
    bytes = bytes.subspan(piece.size());
    // On a new durable file, 20 MiB go out as 8, 8 and 4: writeback starts after each of the first
    // two, and the last 4 wait for later writes or the flush in commit.
    if (durable_ && written_ - writeback_from_ >= writeback_step) {
      // Only a hint: the data reaches the disk for certain at the flush of commit.
      start_writeback(fd_, writeback_from_, written_ - writeback_from_);
      writeback_from_ = written_;
    }
  }
  return {};
}

Result<void, std::error_code> PendingFile::write(std::string_view bytes) {
  return write({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

Result<void, std::error_code> PendingFile::commit(bool executable) { return commit_as(path_, executable); }

Result<void, std::error_code> PendingFile::commit_as(const fs::path& path, bool executable) {
  if (fd_ < 0) return fail(std::make_error_code(std::errc::bad_file_descriptor));
  std::error_code error;
  // The mode is set before the flush so that the flush covers it too. The error is saved at once,
  // because the close and unlink in discard may change errno.
  if (executable && ::fchmod(fd_, 0700) != 0) {
    error = last_error();
  } else if (durable_ && flush_to_disk(fd_) != 0) {
    error = last_error();
  }
  if (error) {
    discard();
    return fail(error);
  }
  // From here the destructor has nothing to do: the descriptor is closed once, even if close
  // reports an error, and a failure below must unlink the temporary itself.
  int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0 || ::rename(temp_.c_str(), path.c_str()) != 0) {
    error = last_error();
    ::unlink(temp_.c_str());
    return fail(error);
  }
  // Comes after the rename because it is the new folder entry that has to last.
  if (durable_) flush_folder(path.parent_path());
  return {};
}

Result<void, std::error_code> atomic_write(const fs::path& path, std::span<const std::uint8_t> bytes, bool executable,
                                           WriteOptions options) {
  PendingFile file = TRY(PendingFile::create(path, options));
  TRY(file.write(bytes));
  return file.commit(executable);
}

Result<void, std::error_code> atomic_write(const fs::path& path, std::string_view bytes, bool executable,
                                           WriteOptions options) {
  return atomic_write(path, {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, executable, options);
}

}  // namespace os
