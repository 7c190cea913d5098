// The data files, and that the generator paints the same bytes on every run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "assets/art.hpp"
#include "dev_paths.hpp"
#include "support/temp_dir.hpp"

namespace asset_test {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty vector, just as an empty file does.
std::vector<std::uint8_t> read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The four-iterator form also compares lengths, so a mere prefix does not count as equal.
bool same(art::Bytes a, const std::vector<std::uint8_t>& b) { return std::equal(a.begin(), a.end(), b.begin(), b.end()); }

TEST(DataFiles, EveryFileOfTheFolderIsEmbeddedByItsName) {
  fs::path root = fs::path(dev::source_dir) / "assets" / "data";
  int files = 0;
  // Without the folder the loop is skipped and the recorded count stays 0.
  if (fs::exists(root))
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      if (!entry.is_regular_file() || entry.path().filename().string().starts_with(".")) continue;
      // The lookup key is the path below the root with forward slashes: assets/data/a/b.json is
      // asked for as a/b.json.
      std::string name = entry.path().lexically_relative(root).generic_string();
      auto bytes = art::data(name);
      ASSERT_TRUE(bytes.has_value()) << name;
      EXPECT_TRUE(same(*bytes, read(entry.path()))) << name;
      ++files;
    }
  // Names are relative to the data folder, so neither a leading data/ nor a path that climbs out
  // of it may find anything.
  for (const char* missing : {"", "no-such-file.json", "data/news.json", "../CMakeLists.txt"})
    EXPECT_FALSE(art::data(missing).has_value()) << missing;
  RecordProperty("files", files);
}

TEST(Generator, PaintsTheSameBytesOnEveryRun) {
  const TempDir scratch("artgen");
  const fs::path& out = scratch.path();
  // The quotes keep a path with spaces as one argument when the shell splits the command.
  std::string command = std::string("\"") + QUILL_ARTGEN + "\" art \"" + out.string() + "\" \"" + (out / "Quillmere.icns").string() + "\"";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_TRUE(same(art::background_png(), read(out / "background.png")));
  EXPECT_TRUE(same(art::logo_png(), read(out / "logo.png")));
  auto built = read(fs::path(dev::build_dir) / "generated" / "Quillmere.icns");
  // Needed because read gives an empty vector for a missing file, and two missing files would
  // compare equal below.
  EXPECT_FALSE(built.empty());
  EXPECT_TRUE(same(built, read(out / "Quillmere.icns")));
}

}  // namespace
}  // namespace asset_test
