// The status and news the demo release ships pass the launcher's own rules for them.
#include <gtest/gtest.h>

#include "dev_paths.hpp"
#include "hub/documents.hpp"
#include "support/temp_dir.hpp"

namespace {

const std::filesystem::path demo = std::filesystem::path(dev::source_dir) / "service/demo";

TEST(DemoDocuments, StatusShowsTheWorldOnline) {
  auto status = hub::parse_status(read_text(demo / "status.json"));
  ASSERT_TRUE(status);
  EXPECT_TRUE(std::holds_alternative<hub::Online>(hub::judge(*status, 0)));
}

TEST(DemoDocuments, NewsPassesEveryStoryRule) {
  auto stories = hub::feed(read_text(demo / "news.json"));
  ASSERT_TRUE(stories);
  EXPECT_GE(stories->size(), 1u);
}

}  // namespace
