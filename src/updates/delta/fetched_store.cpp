#include "updates/delta/fetched_store.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/crypto.hpp"
#include "platform/os/regular_file.hpp"
#include "platform/os/atomic_file.hpp"
#include "platform/os/write_all.hpp"
#include "texts.hpp"

namespace updates::delta {
namespace {
namespace fs = std::filesystem;

// Makes every folder below `path` (not following links) usable by its owner, so that it can be
// emptied and removed.
void open_up(const fs::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
  ::chmod(path.c_str(), 0700);
  std::error_code ec;
  for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) open_up(it->path());
}

}  // namespace

void remove_entry(const fs::path& path) {
  std::error_code ec;
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return;
  if (S_ISDIR(st.st_mode)) open_up(path);
  fs::remove_all(path, ec);  // a link itself, never what it points to
}

FetchedStore::FetchedStore(const fs::path& root) : folder_(root / ".quillmere-delta") {}

bool FetchedStore::has(const std::string& sha256, std::uint64_t size) const {
  struct stat st {};
  return ::lstat(path(sha256).c_str(), &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) == size;
}

bool FetchedStore::verified(const std::string& sha256, std::uint64_t size) const {
  struct stat st {};
  if (::lstat(path(sha256).c_str(), &st) != 0) return false;
  if (S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) == size) {
    auto fd = os::open_regular(path(sha256), os::Links::refuse);
    std::vector<std::uint8_t> buffer(1 << 20);
    if (fd && os::sha256_of(*fd, buffer, size) == sha256) return true;
  }
  remove_entry(path(sha256));
  return false;
}

std::optional<std::vector<std::uint8_t>> FetchedStore::read(const std::string& sha256, std::uint64_t size) const {
  // Through the reader that never waits: a FIFO at a digest's name must not hang the update.
  auto text = os::read_regular(path(sha256), static_cast<std::size_t>(size), os::Links::refuse);
  if (!text || text->size() != size || crypto::sha256_hex(*text) != sha256) return std::nullopt;
  return std::vector<std::uint8_t>(text->begin(), text->end());
}

Result<void> FetchedStore::put(const std::string& sha256, std::span<const std::uint8_t> bytes) const {
  if (!os::atomic_write(path(sha256), bytes, false, {.mode = 0600, .durable = false}))
    return fail(texts::check_permissions);
  return {};
}

Result<os::Fd, Error> FetchedStore::open_partial(const std::string& sha256, std::uint64_t size) const {
  const fs::path at = partial_path(sha256);
  for (int attempt = 0; attempt < 2; ++attempt) {
    os::Fd fd(::open(at.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
    struct stat st {};
    if (fd && ::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode)) {
      if (static_cast<std::uint64_t>(st.st_size) > size && ::ftruncate(fd.get(), 0) != 0) return fail(Error::disk);
      int flags = ::fcntl(fd.get(), F_GETFL);
      if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) return fail(Error::disk);
      return fd;
    }
    remove_entry(at);
  }
  return fail(Error::disk);
}

Result<void, Error> FetchedStore::adopt_partial(const std::string& sha256) const {
  if (::rename(partial_path(sha256).c_str(), path(sha256).c_str()) != 0) return fail(Error::disk);
  return {};
}

void FetchedStore::drop_partial(const std::string& sha256) const { remove_entry(partial_path(sha256)); }

std::vector<std::uint8_t> FetchedStore::partial(const std::string& sha256, std::uint64_t size) const {
  auto kept = os::read_regular(partial_path(sha256), static_cast<std::size_t>(size), os::Links::refuse);
  if (!kept || kept->size() >= size) return {};
  return std::vector<std::uint8_t>(kept->begin(), kept->end());
}

void FetchedStore::keep_partial(const std::string& sha256, std::span<const std::uint8_t> bytes) const {
  // Only a help for the next request: a partial that cannot be written costs its bytes again.
  const fs::path at = partial_path(sha256);
  remove_entry(at);
  if (bytes.empty()) return;
  os::Fd fd(::open(at.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!fd) return;
  if (!os::write_all(fd.get(), bytes)) {
    fd.reset();
    ::unlink(at.c_str());
  }
}

Result<void, Error> FetchedStore::open() const {
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (::mkdir(folder_.c_str(), 0700) == 0) return {};
    if (errno != EEXIST) return fail(Error::disk);
    // What the launcher makes: a real folder of its own user that it can list and write.
    struct stat st {};
    if (::lstat(folder_.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
        (st.st_mode & 0700) == 0700)
      return {};
    remove_entry(folder_);
  }
  return fail(Error::disk);
}

void FetchedStore::prune(const std::set<std::string>& keep) const {
  std::error_code ec;
  std::vector<fs::path> stale;
  for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    // A partial piece is worth keeping while its piece is, and the zip's may be needed again.
    if (name.ends_with(".partial")) name.resize(name.size() - std::string_view(".partial").size());
    if (!keep.contains(name)) stale.push_back(it->path());
  }
  for (const auto& p : stale) remove_entry(p);
}

void FetchedStore::forget() const { remove_entry(folder_); }

}  // namespace updates::delta
