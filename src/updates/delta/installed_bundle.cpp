/*
 * Maps digests to the installed files that hold them, so that a new bundle can take bytes from the
 * old one. The constructor fills the map from the seal's listing or, failing that, gathers the
 * paths of the files it finds. check() then settles which entries hold, and with_digest() gives
 * out only those, so check() has to come first. A file can also be looked up by path or mapped to
 * read its bytes.
 */
#include "updates/delta/installed_bundle.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

#include "platform/json.hpp"
#include "platform/os/folder.hpp"
#include "platform/os/parallel.hpp"
#include "platform/os/regular_file.hpp"
#include "quillmere/delta/bundle_index.hpp"

namespace updates::delta {
namespace {

namespace fs = std::filesystem;
constexpr std::size_t listing_limit = 16u << 20;

// The bundle's regular files (paths relative to it, never through a link), as many as an index
// may have at the most.
std::vector<std::string> regular_files(const fs::path& app) {
  std::vector<std::string> files;
  std::vector<std::string> folders{""};
  while (!folders.empty() && files.size() < quillmere::delta::entries_limit) {
    const std::string rel = std::move(folders.back());
    folders.pop_back();
    auto entries = os::sorted_entries(rel.empty() ? app : app / rel);
    // A folder that cannot be listed is passed over and the walk goes on with the others.
    if (!entries) continue;
    for (const auto& item : *entries) {
      std::string path = rel.empty() ? item.name : rel + "/" + item.name;
      using Kind = os::FolderEntry::Kind;
      struct stat st {};
      // Some file systems do not tell an entry's kind, so it is asked for here. lstat reports a
      // link as a link, which is neither folder nor regular file, and so it is left out.
      const bool asked = item.kind == Kind::unknown && ::lstat((app / path).c_str(), &st) == 0;
      if (item.kind == Kind::folder || (asked && S_ISDIR(st.st_mode)))
        folders.push_back(std::move(path));
      else if ((item.kind == Kind::regular || (asked && S_ISREG(st.st_mode))) &&
               files.size() < quillmere::delta::entries_limit)
        files.push_back(std::move(path));
    }
  }
  return files;
}

}  // namespace

std::optional<MappedFile> MappedFile::open(const fs::path& file) {
  // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO; the fstat below
  // then turns away whatever is not a regular file.
  int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  const auto size = static_cast<std::size_t>(st.st_size);
  // mmap refuses a length of zero, so an empty file becomes an empty span with no mapping, which
  // the destructor skips.
  if (size == 0) {
    ::close(fd);
    return MappedFile(nullptr, 0);
  }
  // The mapping outlives the descriptor, which can be closed at once.
  void* data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  ::close(fd);
  if (data == MAP_FAILED) return std::nullopt;
  ::madvise(data, size, MADV_SEQUENTIAL);
  return MappedFile(static_cast<const std::uint8_t*>(data), size);
}

// The source is left with null, so the mapping is unmapped once, by its last owner.
MappedFile::MappedFile(MappedFile&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

MappedFile::~MappedFile() {
  if (data_) ::munmap(const_cast<std::uint8_t*>(data_), size_);
}

std::optional<std::string> file_sha256(const fs::path& file) {
  // Read rather than mapped: it runs on several threads at once, and maps would wait on each
  // other's page tables.
  auto fd = os::open_regular(file, os::Links::refuse);
  if (!fd) return std::nullopt;
  // One 256 KiB buffer per thread, kept from file to file.
  thread_local std::vector<std::uint8_t> buffer(1 << 18);
  return os::sha256_of(*fd, buffer);
}

InstalledBundle::InstalledBundle(fs::path app) : app_(std::move(app)) {
  if (!read_listing()) unlisted_ = regular_files(app_);
}

bool InstalledBundle::read_listing() {
  auto text = os::read_regular(app_ / "Contents/_CodeSignature/Seal.json", listing_limit, os::Links::refuse);
  if (!text) return false;
  auto doc = json::parse(*text);
  if (!doc) return false;
  auto files = json::field(*doc, "files");
  if (!files || !(*files)->is_array()) return false;
  for (const auto& item : **files) {
    auto path = json::string_field(item, "path");
    auto kind = json::string_field(item, "kind");
    auto sha = json::string_field(item, "sha256");
    // The path is joined to app_ later, and joining an absolute path would replace app_
    // altogether.
    if (path && kind && *kind == "file" && sha && quillmere::delta::inside_path(*path)) {
      // Not usable until check() says it holds. Files with equal content keep an entry each, so
      // one that was changed does not hide another that still matches.
      by_digest_.emplace(*sha, Listed{*path, false});
    }
  }
  // The seal's own files are not listed in it, but are files of the bundle like the others.
  for (const char* own : {"Contents/_CodeSignature/Seal.json", "Contents/_CodeSignature/Seal.sig"})
    if (auto sha = file_sha256(app_ / own)) {
      by_digest_.emplace(*sha, Listed{own, true});
    }
  return true;
}

void InstalledBundle::check(bool sealed) {
  // Without a listing (a damaged bundle, or one signed by codesign) every file is hashed to
  // learn what it holds.
  std::vector<std::optional<std::string>> found(unlisted_.size());
  // Each worker writes only the slot of its own index, so the results need no lock; the map is
  // filled afterwards on this thread.
  os::for_each_index(unlisted_.size(), os::file_workers(),
                     [&](std::size_t, std::size_t i) { found[i] = file_sha256(app_ / unlisted_[i]); });
  for (std::size_t i = 0; i < unlisted_.size(); ++i)
    if (found[i]) by_digest_.emplace(std::move(*found[i]), Listed{std::move(unlisted_[i]), true});
  unlisted_.clear();

  // These pointers into the map stay good because nothing is added or erased from here on.
  std::vector<std::pair<const std::string*, Listed*>> unchecked;  // digest, file
  for (auto& [sha, file] : by_digest_)
    if (!file.holds) unchecked.emplace_back(&sha, &file);
  if (sealed) {
    for (auto& [sha, file] : unchecked) file->holds = true;
    return;
  }
  os::for_each_index(unchecked.size(), os::file_workers(), [&](std::size_t, std::size_t i) {
    auto& [sha, file] = unchecked[i];
    // A file that cannot be read gives no digest, which never equals the listed one, so it does
    // not hold.
    file->holds = file_sha256(app_ / file->path) == *sha;
  });
}

std::optional<fs::path> InstalledBundle::with_digest(const std::string& sha256) const {
  auto [first, last] = by_digest_.equal_range(sha256);
  for (auto it = first; it != last; ++it)
    if (it->second.holds) return app_ / it->second.path;
  return std::nullopt;
}

// Tells nothing of the content: the file may differ from what the seal lists, so callers must
// match its bytes themselves.
std::optional<fs::path> InstalledBundle::at(const std::string& path) const {
  struct stat st {};
  fs::path file = app_ / path;
  if (::lstat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return file;
}

}  // namespace updates::delta
