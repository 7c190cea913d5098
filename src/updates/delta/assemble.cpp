#include "updates/delta/assemble.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <unordered_set>

#include "platform/crypto.hpp"
#include "platform/os/copy_file.hpp"
#include "platform/os/fd.hpp"
#include "platform/os/parallel.hpp"
#include "platform/os/write_all.hpp"
#include "quillmere/delta/chunker.hpp"
#include "quillmere/delta/zstd_frames.hpp"

namespace updates::delta {
namespace {

namespace fs = std::filesystem;
using quillmere::delta::BundleIndex;
using quillmere::delta::Entry;

using os::Fd;

using os::write_all;

// Every folder the entries' paths pass through, made once each in the index's order (a parent
// before its children), never followed through a link.
bool make_folders(const fs::path& app, const BundleIndex& index) {
  std::unordered_set<std::string> made;
  for (const Entry& entry : index.entries) {
    for (std::size_t slash = entry.path.find('/'); slash != std::string::npos; slash = entry.path.find('/', slash + 1)) {
      std::string folder = entry.path.substr(0, slash);
      if (made.contains(folder)) continue;
      const fs::path at = app / folder;
      struct stat st {};
      if (::mkdir(at.c_str(), 0755) != 0 && (errno != EEXIST || ::lstat(at.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)))
        return false;
      made.insert(std::move(folder));
    }
  }
  return true;
}

// The decoded content of blocks, the last few kept: neighbouring chunks share them.
class Blocks {
 public:
  Blocks(const BundleIndex& index, const FetchedStore& store) : index_(index), store_(store) {}

  const std::vector<std::uint8_t>* content(std::uint32_t n) {
    if (auto found = held_.find(n); found != held_.end()) return &found->second;
    if (held_.size() >= 16) held_.clear();
    const auto& block = index_.blocks[n];
    auto stored = store_.read(block.sha256, block.length);
    if (!stored) return nullptr;
    auto raw = quillmere::delta::decompress_exact(*stored, block.raw);
    if (!raw) return nullptr;
    return &held_.emplace(n, std::move(*raw)).first->second;
  }

 private:
  const BundleIndex& index_;
  const FetchedStore& store_;
  std::map<std::uint32_t, std::vector<std::uint8_t>> held_;
};

std::optional<Error> clone(const fs::path& source, int out) {
  Fd in(::open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
  if (!in) return Error::wrong_piece;
  struct stat st {};
  if (::fstat(in.get(), &st) != 0) return Error::wrong_piece;
  if (os::copy_whole_file(in.get(), out, static_cast<std::uint64_t>(st.st_size))) return std::nullopt;
  // Where the kernel cannot copy between these files, by hand.
  if (::ftruncate(out, 0) != 0 || ::lseek(out, 0, SEEK_SET) != 0) return Error::disk;
  std::vector<std::uint8_t> buffer(1 << 20);
  for (off_t at = 0;;) {
    ssize_t n = ::pread(in.get(), buffer.data(), buffer.size(), at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Error::wrong_piece;
    if (n == 0) return std::nullopt;
    if (!write_all(out, {buffer.data(), static_cast<std::size_t>(n)})) return Error::disk;
    at += n;
  }
}

// Room for `size` bytes in the file, taken from the file system now; false when it has none.
bool reserve(int fd, std::uint64_t size) {
#ifdef __linux__
  int failed = ::posix_fallocate(fd, 0, static_cast<off_t>(size));
  if (failed == 0) return true;
  if (failed != EOPNOTSUPP && failed != EINVAL) return false;
#endif
  // Without a way to reserve, written: write() reports a full disk where a mapping cannot.
  std::vector<std::uint8_t> zeros(std::min<std::uint64_t>(size, 1 << 20));
  if (::lseek(fd, 0, SEEK_SET) != 0) return false;
  for (std::uint64_t left = size; left > 0;) {
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(left, zeros.size()));
    if (!write_all(fd, {zeros.data(), n})) return false;
    left -= n;
  }
  return true;
}

std::optional<Error> patch(const Entry& entry, const FilePlan& plan, const FetchedStore& store, int out) {
  auto base = MappedFile::open(plan.source);
  auto delta = MappedFile::open(store.path(plan.patch->patch.sha256));
  if (!base || !delta || delta->bytes().size() != plan.patch->patch.size ||
      crypto::sha256_hex(delta->bytes()) != plan.patch->patch.sha256)
    return Error::wrong_piece;
  if (entry.size == 0) return std::nullopt;
  // The blocks are taken before the mapping is written: a page the file system cannot supply
  // would otherwise be a SIGBUS, not an error.
  if (!reserve(out, entry.size)) return Error::disk;
  void* target = ::mmap(nullptr, entry.size, PROT_READ | PROT_WRITE, MAP_SHARED, out, 0);
  if (target == MAP_FAILED) return Error::disk;
  std::span<std::uint8_t> bytes(static_cast<std::uint8_t*>(target), entry.size);
  bool applied = quillmere::delta::apply_patch(base->bytes(), delta->bytes(), bytes);
  ::munmap(target, entry.size);
  if (!applied) return Error::wrong_piece;
  return std::nullopt;
}

std::optional<Error> from_chunks(const Entry& entry, const FilePlan& plan, Blocks& blocks, int out) {
  const std::optional<MappedFile> old = plan.source.empty() ? std::nullopt : MappedFile::open(plan.source);
  std::vector<std::uint8_t> buffer;
  buffer.reserve(1 << 20);
  for (std::size_t i = 0; i < entry.chunks.size(); ++i) {
    const auto& chunk = entry.chunks[i];
    std::span<const std::uint8_t> piece;
    if (plan.local[i]) {
      // Found by its id in the installed file; checked again, as the file may have changed since.
      if (!old || *plan.local[i] + chunk.length > old->bytes().size()) return Error::wrong_piece;
      piece = old->bytes().subspan(*plan.local[i], chunk.length);
      if (quillmere::delta::chunk_id(piece) != chunk.id) return Error::wrong_piece;
    } else {
      // A block that matched its digest: its bytes are the index's.
      const auto* content = blocks.content(chunk.block);
      if (!content) return Error::wrong_piece;
      piece = std::span(*content).subspan(chunk.offset, chunk.length);
    }
    if (buffer.size() + piece.size() > buffer.capacity()) {
      if (!write_all(out, buffer)) return Error::disk;
      buffer.clear();
    }
    buffer.insert(buffer.end(), piece.begin(), piece.end());
  }
  if (!write_all(out, buffer)) return Error::disk;
  return std::nullopt;
}

// One regular file of the new bundle, written, checked and given its mode; nothing or the text.
std::optional<Error> make_file(const Entry& entry, const FilePlan& file, const FetchedStore& store, Blocks& blocks,
                      const fs::path& app) {
  const fs::path target = app / entry.path;
  // An unchanged file with the same permissions is shared with the installed bundle rather than
  // copied: the stage and then the installed bundle are only ever replaced whole.
  struct stat st {};
  if (file.way == Way::Clone && ::lstat(file.source.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
      (st.st_mode & 07777) == (entry.mode & 0777) && static_cast<std::uint64_t>(st.st_size) == entry.size &&
      os::share_file(file.source, target))
    return std::nullopt;
  Fd out(::open(target.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!out) return Error::disk;
  const std::optional<Error> failed = file.way == Way::Clone   ? clone(file.source, out.get())
                       : file.way == Way::Patch ? patch(entry, file, store, out.get())
                                                : from_chunks(entry, file, blocks, out.get());
  if (failed) return failed;
  // What came from outside is what the index says before it is used. A clone's source was
  // hashed just before, and the seal check hashes every file again before the swap.
  if (file.way != Way::Clone) {
    auto made = MappedFile::open(target);
    if (!made || made->bytes().size() != entry.size || crypto::sha256_hex(made->bytes()) != entry.sha256)
      return Error::wrong_piece;
  }
  if (::fchmod(out.get(), entry.mode & 0777) != 0) return Error::disk;
  return std::nullopt;
}

}  // namespace

Result<void, Error> assemble(const BundleIndex& index, const Plan& plan, const FetchedStore& store, const fs::path& app) {
  if (::mkdir(app.c_str(), 0755) != 0 || !make_folders(app, index)) return fail(Error::disk);
  // Thousands of files, most of them copies: written on several threads. The outcome is the
  // one the first failing entry (in the index's order) gives, as if they were made one by one.
  const std::size_t workers = os::file_workers();
  std::vector<Blocks> blocks(workers, Blocks(index, store));
  std::vector<std::optional<Error>> failed(index.entries.size());
  std::atomic<std::size_t> first_failed{index.entries.size()};
  os::for_each_index(index.entries.size(), workers, [&](std::size_t worker, std::size_t i) {
    if (plan.files[i].way == Way::Link || i > first_failed.load(std::memory_order_relaxed)) return;
    failed[i] = make_file(index.entries[i], plan.files[i], store, blocks[worker], app);
    if (!failed[i]) return;
    for (std::size_t seen = first_failed.load(); i < seen && !first_failed.compare_exchange_weak(seen, i);) {
    }
  });
  if (const std::size_t at = first_failed.load(); at < failed.size()) return fail(*failed[at]);
  for (const Entry& entry : index.entries) {
    if (!entry.link) continue;
    if (::symlink(entry.target.c_str(), (app / entry.path).c_str()) != 0) return fail(Error::disk);
  }
  return {};
}

}  // namespace updates::delta
