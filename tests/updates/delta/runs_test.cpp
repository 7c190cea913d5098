// The Range requests of a delta update: neighbouring blocks of a pack in one request, across
// small gaps, never across packs, never longer than the run limit.
#include <gtest/gtest.h>

#include "updates/delta/fetcher.hpp"

namespace {

using updates::delta::Block;
using updates::delta::merge_gap;
using updates::delta::plan_runs;
using updates::delta::run_limit;

Block at(std::uint32_t pack, std::uint64_t offset, std::uint32_t length) {
  return Block{pack, offset, length, length, std::string(64, 'a')};
}

TEST(Runs, NeighboursMergeAcrossSmallGapsWithinOnePack) {
  const std::vector<Block> blocks{
      at(0, 0, 1000),                   // 0
      at(0, 1000, 1000),                // 1: right after 0
      at(0, 2000 + merge_gap, 1000),    // 2: a gap of exactly merge_gap after 1
      at(0, 100'000 + merge_gap, 500),  // 3: far away
      at(1, 0, 1000),                   // 4: another pack
  };
  const auto runs = plan_runs(blocks, {4, 2, 0, 1, 3, 1});
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0].pack, 0u);
  EXPECT_EQ(runs[0].first, 0u);
  EXPECT_EQ(runs[0].length, 3000 + merge_gap);
  EXPECT_EQ(runs[0].blocks, (std::vector<std::uint32_t>{0, 1, 2}));
  EXPECT_EQ(runs[1].blocks, std::vector<std::uint32_t>{3});
  EXPECT_EQ(runs[1].first, 100'000 + merge_gap);
  EXPECT_EQ(runs[1].length, 500u);
  EXPECT_EQ(runs[2].pack, 1u);
  EXPECT_EQ(runs[2].blocks, std::vector<std::uint32_t>{4});
}

TEST(Runs, ARunStopsAtTheLimit) {
  std::vector<Block> blocks;
  const std::uint32_t size = 256 << 10;
  for (std::uint32_t i = 0; i < 20; ++i) blocks.push_back(at(0, std::uint64_t{i} * size, size));
  std::vector<std::uint32_t> all(20);
  for (std::uint32_t i = 0; i < 20; ++i) all[i] = i;
  const auto runs = plan_runs(blocks, all);
  std::uint64_t covered = 0;
  for (const auto& run : runs) {
    EXPECT_LE(run.length, run_limit);
    covered += run.length;
  }
  EXPECT_EQ(covered, std::uint64_t{20} * size);
  EXPECT_EQ(runs.size(), (std::uint64_t{20} * size + run_limit - 1) / run_limit);
}

}  // namespace
