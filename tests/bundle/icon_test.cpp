// The build icon: the largest PNG entry of Contents/Resources/Quillmere-<build>.icns for a
// program inside a bundle, nothing for one outside.
#include <gtest/gtest.h>

#include "bundles.hpp"
#include "dev_paths.hpp"
#include "platform/bundle/icns.hpp"
#include "updates/build_number.hpp"
#include "updates/macos/refresh_icon.hpp"

namespace {

using namespace bundle_test;

// Builds small bundle folders around the generated icon file and asks for the picture that belongs
// to a program path inside or outside them. The last test goes one level down and feeds the icon
// file's bytes straight to the PNG picker.
fs::path generated_icns() { return fs::path(dev::build_dir) / "generated/Quillmere.icns"; }

TEST(BuildIcon, TheLargestPictureOfTheBundlesBuildIcon) {
  TempDir dir;
  ASSERT_TRUE(fs::exists(generated_icns()));
  fs::path contents = dir / "Quillmere Launcher.app/Contents";
  fs::create_directories(contents / "Resources");
  // The file name must carry this launcher's own build number, or the lookup finds nothing.
  fs::copy_file(generated_icns(),
                contents / "Resources" / ("Quillmere-" + std::to_string(updates::launcher_build()) + ".icns"));
  // The program file itself is not created here; its path is enough to find the Resources folder.
  auto image = updates::macos::build_icon_image(contents / "MacOS/QuillmereLauncher");
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 128);
  EXPECT_EQ(image->height, 128);
  EXPECT_EQ(image->rgba.size(), 128u * 128u * 4u);
}

TEST(BuildIcon, NothingOutsideABundleOrForAnotherBuild) {
  TempDir dir;
  EXPECT_FALSE(updates::macos::build_icon_image(dir / "bin/quillmere-launcher"));
  fs::create_directories(dir / "App/Contents/Resources");
  fs::copy_file(generated_icns(), dir / "App/Contents/Resources/Quillmere-9999.icns");
  EXPECT_FALSE(updates::macos::build_icon_image(dir / "App/Contents/MacOS/QuillmereLauncher"));
}

TEST(Icns, PicksThePngEntryWithTheMostPixels) {
  auto bytes = read_bytes(generated_icns());
  auto png = bundle::largest_png(bytes);
  ASSERT_TRUE(png);
  // 8 signature bytes, 4 of length and 4 of type put the big-endian width at bytes 16 to 19.
  EXPECT_EQ((*png)[19], 128);  // IHDR width, low byte
  // Just the 8-byte file header, with no entries after it.
  EXPECT_FALSE(bundle::largest_png(std::vector<std::uint8_t>{'i', 'c', 'n', 's', 0, 0, 0, 8}));
  bytes[0] = 'x';
  EXPECT_FALSE(bundle::largest_png(bytes));
}

}  // namespace
