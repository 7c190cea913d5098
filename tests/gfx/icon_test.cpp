// The window icon: the bundle's icon file wins over the built-in one.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "front/window_icon.hpp"
#include "quillmere/icon/icon.hpp"
#include "support/temp_dir.hpp"

namespace fs = std::filesystem;

TEST(WindowIcon, BundleIconFileSuppressesTheBuiltInIcon) {
  const TempDir scratch("icon");
  const fs::path& root = scratch.path();
  const fs::path with_icon = root / "A.app/Contents", as_folder = root / "B.app/Contents";
  fs::create_directories(with_icon / "MacOS");
  fs::create_directories(with_icon / "Resources");
  std::ofstream(with_icon / "Resources/Quillmere.icns") << "icns";
  fs::create_directories(as_folder / "MacOS");
  fs::create_directories(as_folder / "Resources/Quillmere.icns");  // a folder, not a file
  fs::create_directories(root / "plain");

  gfx::Icon built_in;
  built_in.x64 = gfx::Image{64, 64, std::vector<std::uint8_t>(64 * 64 * 4, 9)};
  struct Case {
    fs::path executable;
    bool gets_icon;
  };
  const Case cases[] = {
      {with_icon / "MacOS/quillmere", false},
      {as_folder / "MacOS/quillmere", true},
      {root / "plain/quillmere", true},
      {"", true},            // executable path unknown
      {"quillmere", true},   // no parent folder
  };
  for (const auto& c : cases) {
    const auto icon = quillmere::icon::window_icon_for(c.executable, built_in);
    EXPECT_EQ(icon.has_value(), c.gets_icon) << c.executable;
    if (icon) {
      EXPECT_EQ(icon->x64.rgba, built_in.x64.rgba);
    }
  }
}

TEST(WindowIcon, BuiltInIconHasItsThreeSizes) {
  // The test program runs from the build tree, not from a bundle.
  const auto icon = front::window_icon();
  ASSERT_TRUE(icon);
  const gfx::Image* images[] = {&icon->x16, &icon->x32, &icon->x64};
  const int sizes[] = {16, 32, 64};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(images[i]->width, sizes[i]);
    EXPECT_EQ(images[i]->height, sizes[i]);
    EXPECT_EQ(images[i]->rgba.size(), static_cast<size_t>(sizes[i] * sizes[i] * 4));
  }
  // Not blank: some pixels of the large icon are opaque.
  int opaque = 0;
  for (size_t i = 3; i < icon->x64.rgba.size(); i += 4) opaque += icon->x64.rgba[i] == 255;
  EXPECT_GT(opaque, 64 * 64 / 4);
}
