// Content-defined chunks: sizes within their limits, the same cuts for the same bytes, and an
// insertion that disturbs only the chunks around it.
#include <gtest/gtest.h>

#include <numeric>
#include <random>
#include <set>
#include <string>

#include "platform/crypto.hpp"
#include "quillmere/delta/chunker.hpp"

namespace {

using namespace quillmere::delta;

std::vector<std::uint8_t> random_bytes(std::size_t n, std::uint64_t seed) {
  std::mt19937_64 random(seed);
  std::vector<std::uint8_t> out(n);
  for (auto& b : out) b = static_cast<std::uint8_t>(random());
  return out;
}

std::set<std::string> digests(const std::vector<std::uint8_t>& bytes) {
  std::set<std::string> out;
  std::size_t at = 0;
  for (auto length : chunk_lengths(bytes)) {
    out.insert(crypto::sha256_hex(std::span(bytes).subspan(at, length)));
    at += length;
  }
  return out;
}

TEST(Chunker, LengthsStayWithinLimitsAndAddUp) {
  const auto bytes = random_bytes(8 << 20, 1);
  const auto lengths = chunk_lengths(bytes);
  EXPECT_EQ(std::accumulate(lengths.begin(), lengths.end(), std::size_t{0}), bytes.size());
  for (std::size_t i = 0; i + 1 < lengths.size(); ++i) {
    EXPECT_GE(lengths[i], chunk_min);
    EXPECT_LE(lengths[i], chunk_max);
  }
  // Normalised cuts keep the average near its target.
  const double average = static_cast<double>(bytes.size()) / static_cast<double>(lengths.size());
  EXPECT_GT(average, chunk_average * 0.7);
  EXPECT_LT(average, chunk_average * 1.5);
}

TEST(Chunker, ShortAndUniformInputs) {
  EXPECT_TRUE(chunk_lengths({}).empty());
  const std::vector<std::uint8_t> small(chunk_min - 1, 7);
  EXPECT_EQ(chunk_lengths(small), std::vector<std::uint32_t>{chunk_min - 1});
  // Bytes that never make a cut are cut at the maximum.
  const std::vector<std::uint8_t> zeros(3 * chunk_max + 5, 0);
  const auto lengths = chunk_lengths(zeros);
  ASSERT_EQ(lengths.size(), 4u);
  EXPECT_EQ(lengths[0], chunk_max);
  EXPECT_EQ(lengths[3], 5u);
}

TEST(Chunker, AnInsertionKeepsTheChunksAwayFromIt) {
  const auto before = random_bytes(4 << 20, 2);
  auto after = before;
  const auto inserted = random_bytes(64 << 10, 3);
  after.insert(after.begin() + (2 << 20), inserted.begin(), inserted.end());
  const auto old_chunks = digests(before);
  const auto new_chunks = digests(after);
  std::size_t kept = 0;
  for (const auto& d : new_chunks) kept += old_chunks.contains(d);
  // About 256 chunks each; only those touching the insertion may change.
  EXPECT_GE(kept + 8, old_chunks.size()) << kept << " of " << old_chunks.size();
  EXPECT_EQ(chunk_lengths(before), chunk_lengths(before)) << "the same bytes, the same cuts";
}

}  // namespace
