// A sealed bundle survives the zip archive: extracted again, it still verifies, with its modes
// and links, and equal bundles give byte-identical archives. The archive is laid out as
// "ditto -c -k --keepParent" lays one out, which the launcher's extraction expects.
#include <sys/stat.h>

#include <map>
#include <set>

#include <archive.h>
#include <archive_entry.h>

#include <gtest/gtest.h>

#include "platform/bundle/seal.hpp"
#include "service/signing_key.hpp"
#include "service/zip_writer.hpp"
#include "support/temp_dir.hpp"

namespace fs = std::filesystem;

namespace {

// Plain libarchive extraction into `into` (absolute names, so no NOABSOLUTEPATHS), keeping modes.
bool extract(const fs::path& zip, const fs::path& into) {
  // Copies entry by entry from the zip reader to a writer that creates files on disk. ok turns
  // false at the first failure and ends the loops, and both handles are released on success and
  // failure alike.
  archive* in = archive_read_new();
  archive_read_support_format_zip(in);
  archive* out = archive_write_disk_new();
  // PERM restores the stored modes in full; without it the umask of the test process would be
  // taken off them. The other two flags refuse to write through a symbolic link or to a name with
  // "..".
  archive_write_disk_set_options(out, ARCHIVE_EXTRACT_PERM | ARCHIVE_EXTRACT_SECURE_SYMLINKS | ARCHIVE_EXTRACT_SECURE_NODOTDOT);
  bool ok = archive_read_open_filename(in, zip.c_str(), 1 << 16) == ARCHIVE_OK;
  archive_entry* entry = nullptr;
  while (ok) {
    int r = archive_read_next_header(in, &entry);
    if (r == ARCHIVE_EOF) break;
    // Only ARCHIVE_OK passes, so an entry that libarchive merely warns about also fails the
    // extraction.
    ok = r == ARCHIVE_OK;
    if (!ok) break;
    // Names in the archive are relative, and the disk writer would resolve them against the
    // working directory, so each is put under the target folder first.
    archive_entry_set_pathname(entry, (into / archive_entry_pathname(entry)).c_str());
    ok = archive_write_header(out, entry) == ARCHIVE_OK;
    const void* block;
    size_t size;
    la_int64_t offset;
    while (ok && (r = archive_read_data_block(in, &block, &size, &offset)) == ARCHIVE_OK)
      ok = archive_write_data_block(out, block, size, offset) == ARCHIVE_OK;
    // The data loop also stops on a read error, so only a stop at the end of the entry's data
    // counts as success.
    ok = ok && r == ARCHIVE_EOF;
  }
  // The close stands before && so that it runs even after a failure. It can fail itself, as
  // libarchive leaves some work, such as final folder modes, until then.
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
  // Sealed only after the mode and the link are set, since the test treats both as part of the
  // bundle that has to verify after the round trip.
  ASSERT_TRUE(bundle::seal::write(app, key.seed));

  ASSERT_TRUE(service::zip_bundle(app, dir / "a.zip"));
  ASSERT_TRUE(service::zip_bundle(app, dir / "b.zip"));
  // Equal bytes from two runs over one bundle mean that nothing which differs from run to run gets
  // into the archive.
  EXPECT_EQ(read_text(dir / "a.zip"), read_text(dir / "b.zip"));

  fs::create_directory(dir / "out");
  ASSERT_TRUE(extract(dir / "a.zip", dir / "out"));
  EXPECT_TRUE(bundle::seal::verify(dir / "out/Quillmere.app", key.public_key));
  // 0750 is not a mode that new files commonly get, so a lost mode would show here.
  EXPECT_EQ(fs::status(dir / "out/Quillmere.app/Contents/MacOS/quillmere").permissions(), fs::perms(0750));
  // is_symlink() looks at the entry itself, so a copy of the target's contents under this name
  // would fail.
  EXPECT_TRUE(fs::is_symlink(dir / "out/Quillmere.app/Contents/Resources/alias"));
}

// What the archive records about one entry; link is empty for anything but a symbolic link.
struct Listed {
  mode_t type;
  int perm;
  std::string link;
};

// The archive's entries in their order, read back with libarchive.
std::vector<std::pair<std::string, Listed>> list(const fs::path& zip) {
  std::vector<std::pair<std::string, Listed>> out;
  archive* in = archive_read_new();
  archive_read_support_format_zip(in);
  // An archive that cannot be opened gives an empty list, which the caller has to rule out before
  // using it.
  if (archive_read_open_filename(in, zip.c_str(), 1 << 16) == ARCHIVE_OK) {
    archive_entry* entry = nullptr;
    // A damaged entry ends the loop just as the end of the archive does. The list is then too
    // short, which the caller notices by comparing with the files on disk.
    while (archive_read_next_header(in, &entry) == ARCHIVE_OK) {
      // Null for entries that are not symbolic links, so it must be tested before it becomes a
      // string.
      const char* link = archive_entry_symlink(entry);
      out.push_back({archive_entry_pathname(entry),
                     {archive_entry_filetype(entry), int(archive_entry_perm(entry)), link ? link : ""}});
    }
  }
  archive_read_free(in);
  return out;
}

TEST(BundleZip, LaidOutAsDittoKeepsTheParentFolder) {
  TempDir dir;
  fs::path app = dir / "Quillmere Launcher.app";
  write_text(app / "Contents/Info.plist", "<plist/>");
  write_text(app / "Contents/MacOS/QuillmereLauncher", "#!/bin/sh\n");
  ::chmod((app / "Contents/MacOS/QuillmereLauncher").c_str(), 0755);
  write_text(app / "Contents/Resources/Quillmere-16.icns", "icns");
  ::chmod((app / "Contents/Resources/Quillmere-16.icns").c_str(), 0600);
  // A folder with nothing in it appears in no file's path, so it survives only if folders have
  // entries of their own.
  fs::create_directories(app / "Contents/Frameworks/Empty");
  fs::create_symlink("../MacOS/QuillmereLauncher", app / "Contents/Resources/launcher");
  ASSERT_TRUE(service::zip_bundle(app, dir / "out.zip"));

  auto entries = list(dir / "out.zip");
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(entries.front().first, "Quillmere Launcher.app/");
  std::set<std::string> folders;
  std::map<std::string, Listed> by_name;
  for (const auto& [name, item] : entries) {
    EXPECT_TRUE(name.starts_with("Quillmere Launcher.app/")) << name;
    // Names that macOS tools use for extended attributes stored beside the files; the archive must
    // hold the bundle's own entries only.
    EXPECT_FALSE(name.find("__MACOSX") != std::string::npos || name.find("/._") != std::string::npos) << name;
    // Folders are entries of their own ("name/"), each before what it holds.
    std::string plain = name.ends_with("/") ? name.substr(0, name.size() - 1) : name;
    EXPECT_EQ(name.ends_with("/"), item.type == AE_IFDIR) << name;
    auto slash = plain.rfind('/');
    // The bundle's own folder has no slash left once its last one is cut, so it is exempt. For
    // ".../Contents/MacOS" the folder ".../Contents" must already have been seen.
    if (slash != std::string::npos) {
      EXPECT_TRUE(folders.count(plain.substr(0, slash))) << name << " before its folder";
    }
    // Added only after the check above, so a folder cannot count as its own parent.
    if (item.type == AE_IFDIR) folders.insert(plain);
    by_name[plain] = item;
  }
  // Every file, folder and link of the bundle, with its type and mode as the file system has them.
  std::size_t on_disk = 1;
  for (const auto& entry : fs::recursive_directory_iterator(app)) {
    // The count starts at one for the bundle folder itself, which the iterator does not visit.
    ++on_disk;
    std::string name = "Quillmere Launcher.app/" + entry.path().lexically_relative(app).generic_string();
    // Has to stop the test here, because by_name[name] below would quietly add an empty entry for
    // a missing name.
    ASSERT_TRUE(by_name.count(name)) << name;
    struct stat st {};
    // lstat() and not stat(), so that the link is compared as a link and not as the file it points
    // to.
    ASSERT_EQ(::lstat(entry.path().c_str(), &st), 0);
    EXPECT_EQ(by_name[name].type, st.st_mode & S_IFMT) << name;
    EXPECT_EQ(by_name[name].perm, int(st.st_mode & 07777)) << name;
  }
  // Each item on disk was found above, so equal numbers mean that the archive holds no extra and
  // no repeated entry.
  EXPECT_EQ(entries.size(), on_disk);
  EXPECT_EQ(by_name["Quillmere Launcher.app/Contents/Resources/launcher"].link, "../MacOS/QuillmereLauncher");
  EXPECT_EQ(by_name["Quillmere Launcher.app/Contents/Resources/Quillmere-16.icns"].perm, 0600);
}

}  // namespace
