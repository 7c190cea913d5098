// The walk after unpacking, on its own: both forms of unzip (libarchive here, ditto on macOS)
// rely on it for links that lead out through other links.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/bundle/links_inside.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

TEST(LinksInside, LinksToPlacesInsideTheFolderPass) {
  TempDir dir;
  fs::path root = dir / "stage";
  write_text(root / "app/Contents/MacOS/game", "#!/bin/sh\n");
  fs::create_directory_symlink("Contents", root / "app/Current");
  fs::create_symlink("MacOS/game", root / "app/Contents/link");
  fs::create_symlink("missing", root / "app/dangling");
  EXPECT_TRUE(bundle::links_stay_inside(root));
}

TEST(LinksInside, ALinkThatLeavesThroughAnotherLinkFails) {
  TempDir dir;
  fs::path root = dir / "stage";
  write_text(dir / "outside", "secret");
  fs::create_directories(root / "deep");
  // Each target stays inside when read as text; on the disk deep/up is the stage itself, so
  // deep/up/.. is the folder above it.
  fs::create_directory_symlink("..", root / "deep/up");
  EXPECT_TRUE(bundle::links_stay_inside(root));
  fs::create_symlink("deep/up/../outside", root / "escape");
  EXPECT_FALSE(bundle::links_stay_inside(root));
}

TEST(LinksInside, AFolderThatIsNotThereFails) {
  TempDir dir;
  EXPECT_FALSE(bundle::links_stay_inside(dir / "absent"));
}

}  // namespace
