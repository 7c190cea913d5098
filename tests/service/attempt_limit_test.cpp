// The slowing of repeated attempts, over a hand-driven clock; and what counts as one client.
#include <gtest/gtest.h>

#include "service/attempt_limit.hpp"
#include "service/client_address.hpp"

namespace {

using namespace std::chrono_literals;

TEST(AttemptLimit, FreeAttemptsThenWaitsThatDoubleUpToTheLongest) {
  service::Clock::time_point now{};
  service::AttemptLimit limit({3, 2s, 10s, 300s}, [&] { return now; });
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(limit.admit("merlin")) << i;
  // Each wait is counted from the last attempt: 2 s, then 4, 8, and 10 from then on.
  for (auto wait : {2s, 4s, 8s, 10s, 10s}) {
    SCOPED_TRACE(wait.count());
    auto turned = limit.admit("merlin");
    EXPECT_FALSE(turned);
    EXPECT_EQ(turned.retry_after, wait);
    now += wait - 1s;
    EXPECT_EQ(limit.ready("merlin").retry_after, 1s);
    now += 1s;
    EXPECT_TRUE(limit.admit("merlin"));
  }
  EXPECT_TRUE(limit.admit("morgana")) << "keys are counted apart";
  // Quiet for the memory's length: a fresh start.
  now += 300s;
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(limit.admit("merlin")) << i;
  EXPECT_FALSE(limit.ready("merlin"));
}

TEST(AttemptLimit, ForgivenAttemptsAndClearedKeysDoNotCount) {
  service::Clock::time_point now{};
  service::AttemptLimit limit({2, 1s, 60s, 300s}, [&] { return now; });
  EXPECT_TRUE(limit.admit("merlin"));
  limit.forgive("merlin");  // that one was the right password
  EXPECT_TRUE(limit.admit("merlin"));
  EXPECT_TRUE(limit.admit("merlin"));
  EXPECT_FALSE(limit.admit("merlin"));
  limit.clear("merlin");
  EXPECT_TRUE(limit.admit("merlin"));
  limit.count("merlin");  // counted after the fact, as a refused code is
  EXPECT_FALSE(limit.ready("merlin"));
  limit.forgive("nobody");  // nothing to give back: no effect
  EXPECT_TRUE(limit.ready("nobody"));
}

TEST(ClientAddress, ForwardedOnlyByATrustedPeerAndOnlyAnAddress) {
  struct Case {
    const char* peer;
    std::vector<std::string> forwarded;
    const char* client;
  };
  const std::vector<std::string> trusted{"127.0.0.2"};
  const Case cases[] = {
      {"127.0.0.2", {"203.0.113.7"}, "203.0.113.7"},
      {"127.0.0.2", {"10.9.9.9, 203.0.113.7"}, "203.0.113.7"},  // the proxy's own entry is the last
      {"127.0.0.2", {"10.9.9.9", "2001:db8::1"}, "2001:db8::1"},
      {"127.0.0.2", {}, "127.0.0.2"},
      {"127.0.0.2", {"203.0.113.7, not-an-address"}, "127.0.0.2"},
      {"127.0.0.2", {""}, "127.0.0.2"},
      {"127.0.0.1", {"203.0.113.7"}, "127.0.0.1"},  // anyone else may write anything
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.peer + std::string(" ") + (c.forwarded.empty() ? "" : c.forwarded.back()));
    httplib::Request req;
    req.remote_addr = c.peer;
    for (const auto& value : c.forwarded) req.headers.emplace("X-Forwarded-For", value);
    EXPECT_EQ(service::client_address(req, trusted), c.client);
  }
}

TEST(ClientAddress, AnIpv6ClientIsItsSlash64) {
  EXPECT_EQ(service::address_key("203.0.113.7"), "203.0.113.7");
  EXPECT_EQ(service::address_key("2001:db8:1:2:aaaa::1"), "2001:db8:1:2::/64");
  EXPECT_EQ(service::address_key("2001:db8:1:2:bbbb::9"), "2001:db8:1:2::/64");
  EXPECT_EQ(service::address_key("::ffff:203.0.113.7"), "203.0.113.7");
}

}  // namespace
