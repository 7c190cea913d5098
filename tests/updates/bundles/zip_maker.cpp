/*
 * Builds a zip in memory with libarchive, one header for each entry in the order given, and
 * returns exactly the bytes written; a refused header, option or open throws.
 */
#include "zip_maker.hpp"

#include <archive.h>
#include <archive_entry.h>

#include <stdexcept>

namespace bundle_test {

std::vector<std::uint8_t> make_zip(const std::vector<ZipEntry>& entries, Compression compression) {
  // The archive is written into this fixed 1 MiB buffer, so the finished zip has to fit in it.
  std::vector<std::uint8_t> buffer(1 << 20);
  std::size_t used = 0;
  archive* zip = archive_write_new();
  archive_write_set_format_zip(zip);
  if (compression == Compression::store && archive_write_set_options(zip, "zip:compression=store") != ARCHIVE_OK)
    throw std::runtime_error("cannot store uncompressed");
  if (archive_write_open_memory(zip, buffer.data(), buffer.size(), &used) != ARCHIVE_OK)
    throw std::runtime_error("cannot open the zip");
  for (const auto& e : entries) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, e.path.c_str());
    archive_entry_set_perm(entry, e.mode);
    switch (e.kind) {
      case ZipEntry::File:
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_size(entry, static_cast<la_int64_t>(e.content.size()));
        break;
      case ZipEntry::Folder:
        archive_entry_set_filetype(entry, AE_IFDIR);
        break;
      case ZipEntry::Link:
        archive_entry_set_filetype(entry, AE_IFLNK);
        archive_entry_set_symlink(entry, e.content.c_str());
        break;
    }
    // ARCHIVE_FAILED and ARCHIVE_FATAL lie below ARCHIVE_WARN and throw; a mere warning passes.
    if (archive_write_header(zip, entry) < ARCHIVE_WARN) throw std::runtime_error(archive_error_string(zip));
    if (e.kind == ZipEntry::File) archive_write_data(zip, e.content.data(), e.content.size());
    archive_entry_free(entry);
  }
  // Closing writes the central directory and brings used to its final value, so it must come
  // before the resize.
  archive_write_close(zip);
  archive_write_free(zip);
  buffer.resize(used);
  return buffer;
}

}  // namespace bundle_test
