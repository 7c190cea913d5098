/*
 * Collects the tree's regular files and folders first, then flushes the files, then the folders,
 * and last the whole volume. The flush tasks share only the finished lists and one atomic flag,
 * which a failed flush clears without stopping the others. Links and special files are not flushed
 * one by one.
 */
#include "platform/os/durable.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <vector>

#include "platform/os/fd.hpp"
#include "platform/os/flush.hpp"
#include "platform/os/parallel.hpp"

namespace os {

namespace fs = std::filesystem;

bool make_durable(const fs::path& root) {
  Fd top(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!top) return false;
  std::vector<fs::path> files;
  // The iterator does not report `root` itself, so it is put in by hand.
  std::vector<fs::path> folders{root};
  std::error_code ec;
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    auto type = it->symlink_status(ec).type();
    if (ec) break;
    if (type == fs::file_type::regular) files.push_back(it->path());
    if (type == fs::file_type::directory) folders.push_back(it->path());
  }
  if (ec) return false;

  std::atomic<bool> flushed{true};
  auto flush = [&](const fs::path& path, bool folder) {
    Fd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | (folder ? O_DIRECTORY : 0)));
    if (!fd || (folder ? flush_folder_entries(fd.get()) : flush_file_data(fd.get())) != 0)
      flushed.store(false, std::memory_order_relaxed);
  };
  // The drive takes many flushes at once better than one after another.
  for_each_index(files.size(), file_workers(), [&](std::size_t, std::size_t i) { flush(files[i], false); });
  for_each_index(folders.size(), file_workers(), [&](std::size_t, std::size_t i) { flush(folders[i], true); });
  // After a failed flush the volume flush is skipped, as the result is false either way.
  return flushed.load() && flush_volume(top.get()) == 0;
}

}  // namespace os
