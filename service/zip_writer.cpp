/*
 * Lists the bundle's whole tree first, then streams it through libarchive into a pending file that
 * replaces `out` only when committed. collect puts each folder ahead of its contents, add turns
 * one item into a header and its data, and zip_bundle stops at the first item that fails. The
 * archive writes to the pending file's descriptor, so it has to be closed before the commit.
 */
#include "service/zip_writer.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include <archive.h>
#include <archive_entry.h>

#include "platform/os/atomic_file.hpp"
#include "platform/os/folder.hpp"

namespace service {
namespace {

namespace fs = std::filesystem;

constexpr const char* unreadable_bundle = "The bundle cannot be read.";
constexpr const char* unwritable_zip = "The zip archive cannot be written.";
constexpr const char* unzippable = "The bundle holds an entry a zip archive cannot carry.";
constexpr time_t entry_time = 946684800;  // 2000-01-01T00:00:00Z

using Archive = std::unique_ptr<archive, decltype(&archive_write_free)>;
using Entry = std::unique_ptr<archive_entry, decltype(&archive_entry_free)>;

struct Item {
  std::string name;  // path in the archive
  fs::path path;     // path on disk
};

// Every entry below `dir`, depth first, in name order.
bool collect(const fs::path& dir, const std::string& prefix, std::vector<Item>& out) {
  // Directory order varies between disks, so the sorted names are what make the archive
  // repeatable.
  auto names = os::sorted_names(dir);
  if (!names) return false;
  std::error_code ec;
  for (const auto& name : *names) {
    out.push_back({prefix + name, dir / name});
    // symlink_status does not follow links: a link to a folder is listed as a link, so the walk
    // cannot leave the bundle or circle. An entry whose status fails is listed too, and the lstat
    // in add then decides.
    if (fs::symlink_status(dir / name, ec).type() == fs::file_type::directory && !collect(dir / name, prefix + name + "/", out))
      return false;
  }
  return true;
}

Result<void, std::string> add(archive* zip, const Item& item) {
  struct stat st {};
  if (::lstat(item.path.c_str(), &st) != 0) return fail(unreadable_bundle);
  Entry entry(archive_entry_new(), archive_entry_free);
  // The mask keeps permission, set-id and sticky bits; the file type is set separately in each
  // branch.
  archive_entry_set_perm(entry.get(), st.st_mode & 07777);
  archive_entry_set_mtime(entry.get(), entry_time, 0);
  int fd = -1;
  if (S_ISDIR(st.st_mode)) {
    // Zip marks a folder by its trailing slash, which collect leaves off the stored name.
    archive_entry_set_pathname(entry.get(), (item.name + "/").c_str());
    archive_entry_set_filetype(entry.get(), AE_IFDIR);
  } else if (S_ISLNK(st.st_mode)) {
    std::error_code ec;
    std::string target = fs::read_symlink(item.path, ec).string();
    if (ec) return fail(unreadable_bundle);
    archive_entry_set_pathname(entry.get(), item.name.c_str());
    archive_entry_set_filetype(entry.get(), AE_IFLNK);
    archive_entry_set_symlink(entry.get(), target.c_str());
  } else if (S_ISREG(st.st_mode)) {
    // O_NOFOLLOW makes the open fail if a link has replaced the file since the lstat.
    fd = ::open(item.path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return fail(unreadable_bundle);
    archive_entry_set_pathname(entry.get(), item.name.c_str());
    archive_entry_set_filetype(entry.get(), AE_IFREG);
    archive_entry_set_size(entry.get(), st.st_size);
  } else {
    return fail(unzippable);
  }
  bool ok = archive_write_header(zip, entry.get()) == ARCHIVE_OK;
  if (fd >= 0) {
    std::vector<char> buffer(1 << 16);
    // A read of 0 is the end of the file; a negative read or a short write clears `ok`, which ends
    // the loop before another read.
    for (ssize_t n; ok && (n = ::read(fd, buffer.data(), buffer.size())) != 0;)
      ok = n > 0 && archive_write_data(zip, buffer.data(), static_cast<std::size_t>(n)) == n;
    ::close(fd);
  }
  if (!ok) return fail(unwritable_zip);
  return {};
}

}  // namespace

Result<void, std::string> zip_bundle(const fs::path& bundle, const fs::path& out) {
  std::error_code ec;
  if (fs::symlink_status(bundle, ec).type() != fs::file_type::directory) return fail(unreadable_bundle);
  // A path with a trailing slash has an empty filename: "out/Game.app/" takes "Game.app" from its
  // parent path.
  std::string top = bundle.filename().empty() ? bundle.parent_path().filename().string() : bundle.filename().string();
  std::vector<Item> items{{top, bundle}};
  if (!collect(bundle, top + "/", items)) return fail(unreadable_bundle);

  auto file = os::PendingFile::create(out, {.mode = 0644});
  if (!file) return fail(unwritable_zip);
  // Declared after `file`, so on an early return the archive is freed while its descriptor is
  // still open.
  Archive zip(archive_write_new(), archive_write_free);
  if (!zip || archive_write_set_format_zip(zip.get()) != ARCHIVE_OK ||
      archive_write_zip_set_compression_deflate(zip.get()) != ARCHIVE_OK ||
      archive_write_open_fd(zip.get(), file->fd()) != ARCHIVE_OK)
    return fail(unwritable_zip);
  Result<void, std::string> result;
  for (const Item& item : items) {
    result = add(zip.get(), item);
    if (!result) break;
  }
  // Closing writes the zip's central directory, so it can fail even after every item went in. An
  // earlier failure keeps its own sentence.
  bool closed = archive_write_close(zip.get()) == ARCHIVE_OK;
  if (result && !closed) result = fail(unwritable_zip);
  // An uncommitted file takes its temporary with it.
  if (result && !file->commit()) result = fail(unwritable_zip);
  return result;
}

}  // namespace service
