// The build icon: the largest PNG entry of Contents/Resources/Quillmere-<build>.icns for a
// program inside a bundle, nothing for one outside.
#include <gtest/gtest.h>

#include "icon/refresh_icon.hpp"
#include "platform/bundle/icns.hpp"
#include "platform/gfx/image.hpp"
#include "support/temp_dir.hpp"
#include "updates/build_number.hpp"

namespace {

namespace fs = std::filesystem;

// An entry is a four-character type, a 32-bit big-endian length and the data. The length counts
// its own eight header bytes: 3000 bytes of data give 3008, written as 00 00 0B C0.
void append_entry(std::vector<std::uint8_t>& icns, const char* type, const std::vector<std::uint8_t>& data) {
  std::uint32_t length = static_cast<std::uint32_t>(data.size() + 8);
  icns.insert(icns.end(), type, type + 4);
  for (int shift : {24, 16, 8, 0}) icns.push_back(static_cast<std::uint8_t>(length >> shift));
  icns.insert(icns.end(), data.begin(), data.end());
}

// An opaque square picture in which only the red value differs from 255, so the first byte of its
// pixels tells which picture was chosen.
std::vector<std::uint8_t> png(int size, std::uint8_t red) {
  gfx::Image image{size, size, std::vector<std::uint8_t>(std::size_t(size) * size * 4, 255)};
  for (std::size_t i = 0; i < image.rgba.size(); i += 4) image.rgba[i] = red;
  return gfx::encode_png(image).value();
}

// An icon file with a 32-pixel PNG, a 64-pixel one, a raw entry and a 16-pixel PNG, in that order.
std::vector<std::uint8_t> icon_file() {
  // The last four bytes hold the length of the whole file, which is known only once the entries
  // are in, so they start as zero.
  std::vector<std::uint8_t> icns = {'i', 'c', 'n', 's', 0, 0, 0, 0};
  append_entry(icns, "icp5", png(32, 1));
  append_entry(icns, "icp6", png(64, 2));
  // Not a PNG, so it has to be passed over whatever its size.
  append_entry(icns, "is32", std::vector<std::uint8_t>(3000, 7));
  append_entry(icns, "icp4", png(16, 3));
  std::uint32_t total = static_cast<std::uint32_t>(icns.size());
  // Big-endian like the entry lengths, and counting the eight bytes of this header.
  for (int i = 0; i < 4; ++i) icns[4 + i] = static_cast<std::uint8_t>(total >> (24 - 8 * i));
  return icns;
}

void write_bytes(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
  write_text(file, std::string(bytes.begin(), bytes.end()));
}

TEST(Icns, PicksThePngEntryWithTheMostPixels) {
  auto bytes = icon_file();
  EXPECT_EQ(bundle::largest_png(bytes), png(64, 2));
  // The header still states the full length, so the reader has to go by the bytes that are there.
  // Of the second entry, its 8-byte header and 12 bytes of data remain.
  auto cut = bytes;
  cut.resize(8 + 8 + png(32, 1).size() + 20);  // cut inside the second entry: the whole ones count
  EXPECT_EQ(bundle::largest_png(cut), png(32, 1));
  // A header alone, with a correct length of 8, has no entry to choose from.
  EXPECT_FALSE(bundle::largest_png(std::vector<std::uint8_t>{'i', 'c', 'n', 's', 0, 0, 0, 8}));
  // The entries are still whole, but without the file's signature none of them counts.
  bytes[0] = 'x';
  EXPECT_FALSE(bundle::largest_png(bytes));
}

TEST(BuildIcon, TheLargestPictureOfTheBundlesBuildIconOnly) {
  TempDir dir;
  fs::path contents = dir / "Quillmere Launcher.app/Contents";
  write_bytes(contents / "Resources" / ("Quillmere-" + std::to_string(updates::launcher_build()) + ".icns"), icon_file());
  // The icon is looked up from the program's path alone, through Contents/Resources beside its
  // MacOS folder. The program file itself is never created here.
  auto image = updates::macos::build_icon_image(contents / "MacOS/QuillmereLauncher");
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 64);
  // Red 2 marks the 64-pixel picture.
  EXPECT_EQ(image->rgba[0], 2);

  EXPECT_FALSE(updates::macos::build_icon_image(dir / "bin/quillmere-launcher"));
  // A proper bundle and a valid icon, but the build number in the file name is not the launcher's
  // own, so the icon is not used.
  write_bytes(dir / "Other.app/Contents/Resources/Quillmere-9999.icns", icon_file());
  EXPECT_FALSE(updates::macos::build_icon_image(dir / "Other.app/Contents/MacOS/QuillmereLauncher"));
}

}  // namespace
