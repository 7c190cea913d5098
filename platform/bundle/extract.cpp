#include "platform/bundle/extract.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <archive.h>
#include <archive_entry.h>

#include "platform/bundle/links_inside.hpp"
#include "platform/os/fd.hpp"
#include "platform/os/regular_file.hpp"
#include "platform/os/thread_folder.hpp"

namespace bundle {
namespace {

namespace fs = std::filesystem;

using Reader = std::unique_ptr<archive, decltype(&archive_read_free)>;
using Writer = std::unique_ptr<archive, decltype(&archive_write_free)>;

constexpr int secure_flags = ARCHIVE_EXTRACT_PERM | ARCHIVE_EXTRACT_SECURE_NODOTDOT |
                             ARCHIVE_EXTRACT_SECURE_SYMLINKS | ARCHIVE_EXTRACT_SECURE_NOABSOLUTEPATHS;

// A relative link target that, followed from the link's own folder without looking at the
// disk, stays below the extraction folder.
bool target_stays_inside(const std::string& link_path, const std::string& target) {
  if (target.empty() || target.front() == '/') return false;
  std::vector<std::string> parts;
  for (const auto& part : fs::path(link_path).parent_path()) {
    if (part == "..") return false;
    if (!part.empty() && part != ".") parts.push_back(part.string());
  }
  for (const auto& part : fs::path(target)) {
    if (part == "..") {
      if (parts.empty()) return false;
      parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part.string());
    }
  }
  return true;
}

bool allowed_entry(archive_entry* entry) {
  const char* path = archive_entry_pathname(entry);
  if (!path || !*path) return false;
  if (archive_entry_hardlink(entry)) return false;
  switch (archive_entry_filetype(entry)) {
    case AE_IFREG:
    case AE_IFDIR:
      return true;
    case AE_IFLNK: {
      const char* target = archive_entry_symlink(entry);
      return target && target_stays_inside(path, target);
    }
    default:
      return false;
  }
}

// A write that the disk under the stage refused (full, over quota or a size limit, read-only,
// not ours, failing), as opposed to one the archive's own content made impossible.
bool disk_refused(archive* out) {
  switch (archive_errno(out)) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
    case EACCES:
    case EPERM:
    case EROFS:
    case EIO:
      return true;
    default:
      return false;
  }
}

// Every call must give ARCHIVE_OK: libarchive reports a wrong CRC, data past an entry's size
// and a failed write to the disk as mere warnings.
Unzipped written(archive* out, int r) {
  if (r == ARCHIVE_OK) return Unzipped::done;
  return disk_refused(out) ? Unzipped::disk_refused : Unzipped::bad_archive;
}

Unzipped copy_data(archive* in, archive* out) {
  for (;;) {
    const void* block = nullptr;
    std::size_t size = 0;
    la_int64_t offset = 0;
    int r = archive_read_data_block(in, &block, &size, &offset);
    if (r == ARCHIVE_EOF) return Unzipped::done;
    if (r != ARCHIVE_OK) return Unzipped::bad_archive;
    if (auto w = written(out, static_cast<int>(archive_write_data_block(out, block, size, offset)));
        w != Unzipped::done)
      return w;
  }
}

// Runs with the current folder set to the extraction folder, so that libarchive's checks apply
// to the archive's own relative paths.
Unzipped extract_here(int archive_fd) {
  Reader in(archive_read_new(), archive_read_free);
  Writer out(archive_write_disk_new(), archive_write_free);
  if (!in || !out) return Unzipped::bad_archive;
  archive_read_support_format_zip(in.get());
  archive_write_disk_set_options(out.get(), secure_flags);
  if (archive_read_open_fd(in.get(), archive_fd, 1 << 16) != ARCHIVE_OK) return Unzipped::bad_archive;
  for (;;) {
    archive_entry* entry = nullptr;
    int r = archive_read_next_header(in.get(), &entry);
    if (r == ARCHIVE_EOF) break;
    if (r != ARCHIVE_OK || !allowed_entry(entry)) return Unzipped::bad_archive;
    if (auto w = written(out.get(), archive_write_header(out.get(), entry)); w != Unzipped::done) return w;
    if (archive_entry_size(entry) > 0)
      if (auto w = copy_data(in.get(), out.get()); w != Unzipped::done) return w;
    if (auto w = written(out.get(), archive_write_finish_entry(out.get())); w != Unzipped::done) return w;
  }
  // Folder modes are applied here, after their content was written.
  if (auto w = written(out.get(), archive_write_close(out.get())); w != Unzipped::done) return w;
  return archive_read_close(in.get()) == ARCHIVE_OK ? Unzipped::done : Unzipped::bad_archive;
}

}  // namespace

Unzipped extract_zip(const fs::path& archive_path, const fs::path& into) {
  // Opened here, before the worker changes its folder, so a relative path still means the same.
  auto source = os::open_regular(archive_path);
  if (!source) return Unzipped::bad_archive;
  os::Fd folder(::open(into.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder) return Unzipped::bad_archive;
  Unzipped result = Unzipped::bad_archive;
  // A thread of its own with its own current folder: changing the process's current folder
  // would move every other thread's relative paths with it.
  std::thread worker([&] {
    if (os::enter_folder_alone(folder.get()) == 0) result = extract_here(source->get());
  });
  worker.join();
  // The check at entry time does not see links that lead through other links.
  if (result == Unzipped::done && !links_stay_inside(into)) return Unzipped::bad_archive;
  return result;
}

}  // namespace bundle
