// Byte ranges of released files: 206 with Content-Range for one satisfiable range, 416 outside
// the file, the whole file for several ranges, and the service's log of body bytes sent.
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "platform/json.hpp"
#include "service/artifact_stream.hpp"
#include "support/service_fixture.hpp"

namespace {

TEST(ByteRanges, SatisfiableRangesAreClampedToTheFile) {
  struct Case {
    // -1 stands for a number left out. Without `last` the range runs to the end of the file;
    // without `first`, `last` is how many bytes to take from the end.
    ssize_t first, last;
    std::size_t size;
    std::optional<std::pair<std::size_t, std::size_t>> want;  // first, length
  };
  // For 90 to 200 of 100 bytes, the end is pulled back to 99, which leaves 10 bytes from 90. The
  // last 30 bytes start at 100 - 30 = 70, and a request for the last 500 gives the whole file.
  // Nothing can be satisfied by a start at the file's size, an end before the start, the last 0
  // bytes, or an empty file.
  const Case cases[] = {
      {0, 9, 100, {{0, 10}}},      {90, 200, 100, {{90, 10}}}, {99, -1, 100, {{99, 1}}},
      {-1, 30, 100, {{70, 30}}},   {-1, 500, 100, {{0, 100}}}, {100, 120, 100, std::nullopt},
      {5, 4, 100, std::nullopt},   {-1, 0, 100, std::nullopt}, {0, 0, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    auto got = service::satisfiable({c.first, c.last}, c.size);
    // This has to stop the test on a mismatch: the comparison below reads `want` whenever `got`
    // holds a value.
    ASSERT_EQ(got.has_value(), c.want.has_value()) << c.first << "-" << c.last;
    if (got) {
      EXPECT_EQ(std::make_pair(got->first, got->length), *c.want) << c.first << "-" << c.last;
    }
  }
}

TEST(ServiceRanges, OneRangeIs206WithItsBytesAndTheLogCountsThem) {
  DataFolder data;
  Service service(data.root);
  const std::string ticket = ticket_for(service);
  Reply manifest = https(service.url("/releases/macos-arm64.json"), {bearer(ticket)});
  ASSERT_EQ(manifest.status, 200);
  // The payload is JSON text held in a string of the envelope, so it takes a second parse.
  auto payload = json::parse(json::string_field(json::parse(manifest.body).value(), "payload").value()).value();
  const std::string sha = payload.at("mac_game").at("bundle").at("sha256");
  const std::size_t size = payload.at("mac_game").at("bundle").at("size");
  const std::string url = service.url("/releases/" + sha + ".bin");
  // The whole file is fetched first, as the measure for every slice below.
  Reply whole = https(url, {bearer(ticket)});
  ASSERT_EQ(whole.status, 200);
  ASSERT_EQ(whole.body.size(), size);

  // Both ends are included, so 100-199 is 100 bytes.
  Reply middle = https(url, {bearer(ticket), "Range: bytes=100-199"});
  EXPECT_EQ(middle.status, 206);
  EXPECT_EQ(middle.header("content-range"), "bytes 100-199/" + std::to_string(size));
  EXPECT_EQ(middle.body, whole.body.substr(100, 100));

  // Asks for 50 bytes beyond the end. For a file of 1000 bytes that would be 990-1050, answered as
  // 990-999/1000 with 10 bytes.
  Reply tail = https(url, {bearer(ticket), "Range: bytes=" + std::to_string(size - 10) + "-" + std::to_string(size + 50)});
  EXPECT_EQ(tail.status, 206);
  EXPECT_EQ(tail.header("content-range"),
            "bytes " + std::to_string(size - 10) + "-" + std::to_string(size - 1) + "/" + std::to_string(size));
  EXPECT_EQ(tail.body, whole.body.substr(size - 10));

  // Offsets start at 0, so `size` is the first one outside the file.
  Reply outside = https(url, {bearer(ticket), "Range: bytes=" + std::to_string(size) + "-"});
  EXPECT_EQ(outside.status, 416);
  EXPECT_EQ(outside.header("content-range"), "bytes */" + std::to_string(size));
  EXPECT_TRUE(outside.body.empty());

  Reply two = https(url, {bearer(ticket), "Range: bytes=0-9,20-29"});
  EXPECT_EQ(two.status, 200);
  EXPECT_EQ(two.body, whole.body);

  // Without a ticket nothing is sent, range or not.
  EXPECT_EQ(https(url, {"Range: bytes=0-9"}).status, 401);

  // The line is written when the library releases the answer, just after its last byte.
  std::string log;
  // Waits at most 200 times 10 ms, about 2 seconds, for the line of the tail request. The space
  // after the 10 keeps the line for 100 bytes from matching.
  for (int i = 0; i < 200 && log.find("sent 10 body bytes") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    log = service.log();
  }
  // The counts are of bytes sent and not of the file's size: the same digest is logged with the
  // full size, 100 and 10.
  EXPECT_NE(log.find("sent " + std::to_string(size) + " body bytes of " + sha + " (200)"), std::string::npos) << log;
  EXPECT_NE(log.find("sent 100 body bytes of " + sha + " (206)"), std::string::npos) << log;
  EXPECT_NE(log.find("sent 10 body bytes of " + sha + " (206)"), std::string::npos) << log;
}

}  // namespace
