// The window icon: the launcher's built-in art in its three sizes.
#include <gtest/gtest.h>

#include "icon/window_icon.hpp"

TEST(WindowIcon, BuiltInIconHasItsThreeSizes) {
  const auto icon = front::window_icon();
  const gfx::Image* images[] = {&icon.x16, &icon.x32, &icon.x64};
  const int sizes[] = {16, 32, 64};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(images[i]->width, sizes[i]);
    EXPECT_EQ(images[i]->height, sizes[i]);
    EXPECT_EQ(images[i]->rgba.size(), static_cast<size_t>(sizes[i] * sizes[i] * 4));
  }
  // Not blank: some pixels of the large icon are opaque.
  int opaque = 0;
  for (size_t i = 3; i < icon.x64.rgba.size(); i += 4) opaque += icon.x64.rgba[i] == 255;
  EXPECT_GT(opaque, 64 * 64 / 4);
}
