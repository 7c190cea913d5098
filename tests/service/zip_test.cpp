// A sealed bundle survives the zip archive: extracted again, it still verifies, with its modes
// and links, and equal bundles give byte-identical archives.
#include <sys/stat.h>

#include <archive.h>
#include <archive_entry.h>

#include <gtest/gtest.h>

#include "platform/bundle/seal.hpp"
#include "service/signing_key.hpp"
#include "service/zip_writer.hpp"
#include "temp_dir.hpp"

namespace fs = std::filesystem;

namespace {

// Plain libarchive extraction into `into` (absolute names, so no NOABSOLUTEPATHS), keeping modes.
bool extract(const fs::path& zip, const fs::path& into) {
  archive* in = archive_read_new();
  archive_read_support_format_zip(in);
  archive* out = archive_write_disk_new();
  archive_write_disk_set_options(out, ARCHIVE_EXTRACT_PERM | ARCHIVE_EXTRACT_SECURE_SYMLINKS | ARCHIVE_EXTRACT_SECURE_NODOTDOT);
  bool ok = archive_read_open_filename(in, zip.c_str(), 1 << 16) == ARCHIVE_OK;
  archive_entry* entry = nullptr;
  while (ok) {
    int r = archive_read_next_header(in, &entry);
    if (r == ARCHIVE_EOF) break;
    ok = r == ARCHIVE_OK;
    if (!ok) break;
    archive_entry_set_pathname(entry, (into / archive_entry_pathname(entry)).c_str());
    ok = archive_write_header(out, entry) == ARCHIVE_OK;
    const void* block;
    size_t size;
    la_int64_t offset;
    while (ok && (r = archive_read_data_block(in, &block, &size, &offset)) == ARCHIVE_OK)
      ok = archive_write_data_block(out, block, size, offset) == ARCHIVE_OK;
    ok = ok && r == ARCHIVE_EOF;
  }
  ok = archive_write_close(out) == ARCHIVE_OK && ok;
  archive_read_free(in);
  archive_write_free(out);
  return ok;
}

TEST(BundleZip, SealedBundleVerifiesAfterTheRoundTrip) {
  TempDir dir;
  fs::path app = dir / "src/Quillmere.app";
  write_text(app / "Contents/Info.plist", "<plist/>");
  write_text(app / "Contents/MacOS/quillmere", "#!/bin/sh\n");
  ::chmod((app / "Contents/MacOS/quillmere").c_str(), 0750);
  fs::create_directories(app / "Contents/Resources");
  fs::create_symlink("../MacOS/quillmere", app / "Contents/Resources/alias");
  auto key = service::generate_signing_key().value();
  ASSERT_TRUE(bundle::seal::write(app, key.seed));

  ASSERT_TRUE(service::zip_bundle(app, dir / "a.zip"));
  ASSERT_TRUE(service::zip_bundle(app, dir / "b.zip"));
  EXPECT_EQ(read_text(dir / "a.zip"), read_text(dir / "b.zip"));

  fs::create_directory(dir / "out");
  ASSERT_TRUE(extract(dir / "a.zip", dir / "out"));
  EXPECT_TRUE(bundle::seal::verify(dir / "out/Quillmere.app", key.public_key));
  EXPECT_EQ(fs::status(dir / "out/Quillmere.app/Contents/MacOS/quillmere").permissions(), fs::perms(0750));
  EXPECT_TRUE(fs::is_symlink(dir / "out/Quillmere.app/Contents/Resources/alias"));
}

}  // namespace
