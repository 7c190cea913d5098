#include "updates/delta/fetched_store.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/crypto.hpp"
#include "platform/os/regular_file.hpp"
#include "platform/os/atomic_file.hpp"
#include "texts.hpp"

namespace updates::delta {
namespace {
namespace fs = std::filesystem;
}

FetchedStore::FetchedStore(const fs::path& root) : folder_(root / ".quillmere-delta") {}

bool FetchedStore::has(const std::string& sha256, std::uint64_t size) const {
  struct stat st {};
  return ::lstat(path(sha256).c_str(), &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) == size;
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

Result<void> FetchedStore::open() const {
  if (::mkdir(folder_.c_str(), 0700) == 0) return {};
  struct stat st {};
  if (errno == EEXIST && ::lstat(folder_.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return {};
  return fail(texts::check_permissions);
}

void FetchedStore::prune(const std::set<std::string>& keep) const {
  std::error_code ec;
  std::vector<fs::path> stale;
  for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec))
    if (!keep.contains(it->path().filename().string())) stale.push_back(it->path());
  for (const auto& p : stale) fs::remove_all(p, ec);
}

void FetchedStore::forget() const {
  std::error_code ec;
  fs::remove_all(folder_, ec);
}

}  // namespace updates::delta
