// The hub's requests against a loopback HTTPS service: status classification, body cap, time
// limit, and the poll thread's cadence and ending.
#include <chrono>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "fake_service.hpp"
#include "hub/poll.hpp"
#include "hub/service.hpp"

namespace {

using namespace std::chrono_literals;
using hub_test::Answer;
using hub_test::FakeService;

// One story with all its fields filled, the smallest list these tests treat as acceptable; an
// empty list is rejected.
const std::string valid_news =
    R"([{"tag":"T","title":"Fresh","summary":"S.","notes":["n"]}])";

// The fake service's own settings carry the trust root, without which no client can be made.
net::ServiceClient client_for(const FakeService& service) {
  auto client = net::ServiceClient::create(service.settings());
  EXPECT_TRUE(client);
  return *client;
}

// An HTTP answer and the state that check() must make of it.
struct StatusCase {
  const char* name;
  int code;
  std::string body;
  hub::WorldState expected;  // for Online the latency is not compared
};

class Check : public testing::TestWithParam<StatusCase> {
 protected:
  // One service is shared by all cases of the suite, so it starts only once. Each case sets its
  // own answer for /status before asking, so nothing carries over from the case before.
  static inline FakeService* service = nullptr;
  static void SetUpTestSuite() { service = new FakeService; }
  static void TearDownTestSuite() { delete service; }
};

TEST_P(Check, ClassifiesTheAnswer) {
  const auto& c = GetParam();
  service->answer("/status", {c.code, c.body});
  hub::WorldState world = hub::check(client_for(*service));
  // This has to stop the test on a mismatch: std::get below throws when `expected` holds another
  // alternative than Online.
  ASSERT_EQ(world.index(), c.expected.index());
  if (auto* online = std::get_if<hub::Online>(&world)) {
    const auto& want = std::get<hub::Online>(c.expected);
    EXPECT_EQ(online->players, want.players);
    EXPECT_EQ(online->capacity, want.capacity);
  }
}

// Spaces after a JSON document are allowed whitespace, so the padded body stays valid and only its
// size can decide the result. `size` must not be below the body's length, or resize() would cut
// it.
std::string padded(std::string body, std::size_t size) {
  body.resize(size, ' ');
  return body;
}

const hub::WorldState unreachable = hub::Unreachable{};
const hub::WorldState maintenance = hub::Maintenance{};
// The latency is a filler, since the comparison leaves it out.
hub::WorldState online(std::uint64_t players, std::uint64_t capacity) {
  return hub::Online{players, capacity, 0};
}

// Online needs code 200, a capacity from 1 to 999 and no more players than that. Maintenance wins
// over implausible numbers, but a field of the wrong type still spoils the answer. The array form
// holds players, capacity and maintenance by position and allows no fourth element, while an
// unknown key in the object form is ignored. The body cap is inclusive: 16384 bytes pass and 16385
// do not.
INSTANTIATE_TEST_SUITE_P(
    Cases, Check,
    testing::Values(
        StatusCase{"full", 200, R"({"players": 12, "capacity": 12})", online(12, 12)},
        StatusCase{"over_capacity", 200, R"({"players": 13, "capacity": 12})", unreachable},
        StatusCase{"capacity_1000", 200, R"({"players": 0, "capacity": 1000})", unreachable},
        StatusCase{"capacity_999", 200, R"({"players": 0, "capacity": 999})", online(0, 999)},
        StatusCase{"capacity_0", 200, R"({"players": 0, "capacity": 0})", unreachable},
        StatusCase{"only_players", 200, R"({"players": 5})", unreachable},
        StatusCase{"null_capacity", 200, R"({"players": 5, "capacity": null})", unreachable},
        StatusCase{"maintenance", 200, R"({"maintenance": true})", maintenance},
        StatusCase{"maintenance_over_capacity", 200,
                   R"({"players": 9, "capacity": 1, "maintenance": true})", maintenance},
        StatusCase{"maintenance_bad_players", 200, R"({"players": "9", "maintenance": true})",
                   unreachable},
        StatusCase{"maintenance_not_bool", 200, R"({"maintenance": 1})", unreachable},
        StatusCase{"extra_key", 200,
                   R"({"players": 3, "capacity": 50, "maintenance": false, "motd": [1]})",
                   online(3, 50)},
        StatusCase{"array", 200, "[3, 50, false]", online(3, 50)},
        StatusCase{"array_maintenance", 200, "[null, null, true]", maintenance},
        StatusCase{"array_too_long", 200, "[3, 50, false, 1]", unreachable},
        StatusCase{"negative", 200, R"({"players": -1, "capacity": 50})", unreachable},
        StatusCase{"fraction", 200, R"({"players": 1.5, "capacity": 50})", unreachable},
        StatusCase{"duplicate", 200, R"({"players": 1, "capacity": 50, "players": 2})",
                   unreachable},
        StatusCase{"trailing_garbage", 200, R"({"players": 1, "capacity": 50} x)", unreachable},
        StatusCase{"not_json", 200, "online", unreachable},
        StatusCase{"code_204", 204, "", unreachable},
        StatusCase{"code_503", 503, R"({"players": 1, "capacity": 50})", unreachable},
        StatusCase{"code_301", 301, R"({"players": 1, "capacity": 50})", unreachable},
        StatusCase{"body_16384", 200, padded(R"({"players": 1, "capacity": 50})", 16384),
                   online(1, 50)},
        StatusCase{"body_16385", 200, padded(R"({"players": 1, "capacity": 50})", 16385),
                   unreachable}),
    [](const testing::TestParamInfo<StatusCase>& info) { return std::string(info.param.name); });

// The service holds its answer back for 150 ms, so a latency in milliseconds that starts with the
// request cannot be lower. The upper bound is the time limit of a request.
TEST(CheckLatency, CoversTheWholeRequest) {
  FakeService service;
  service.answer("/status", {200, R"({"players": 1, "capacity": 2})", 150ms});
  auto world = hub::check(client_for(service));
  ASSERT_TRUE(std::holds_alternative<hub::Online>(world));
  EXPECT_GE(std::get<hub::Online>(world).latency, 150u);
  EXPECT_LT(std::get<hub::Online>(world).latency, 5000u);
}

TEST(Get, GivesUpAfterFiveSeconds) {
  FakeService service;
  // The delay lies well past the five-second limit, so finishing within six seconds shows that the
  // request was given up and not answered late.
  service.answer("/status", {200, R"({"players": 1, "capacity": 2})", 6500ms});
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(hub::get(client_for(service), "status"));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 6s);
}

TEST(Get, ReturnsTheBodyOfPath) {
  FakeService service;
  service.answer("/news", {200, valid_news});
  // The path is given without its leading slash, and the service sees "/news". The body comes back
  // byte for byte, not parsed.
  EXPECT_EQ(hub::get(client_for(service), "news"), valid_news);
  EXPECT_EQ(service.requests("/news"), 1);
}

// Runs `poll` on its own thread with a short pause; the test owns the receiving end.
class PollThread {
 public:
  PollThread(const Settings& settings, std::chrono::milliseconds pause) {
    auto [sender, receiver] = channel::make<hub::Update>();
    receiver_.emplace(std::move(receiver));
    // The thread gets its own copy of the settings and the only sender. When poll returns and the
    // lambda is destroyed, the sender goes with it, and the receiver reports Disconnected.
    thread_ = std::thread(
        [settings, pause, sender = std::move(sender)] { hub::poll(settings, sender, pause); });
  }
  // The receiver has to go first. poll ends only when a send fails, so joining while the receiver
  // still exists would wait forever.
  ~PollThread() {
    receiver_.reset();
    join();
  }

  // The next message, waiting up to two seconds; nullopt when none came or the poller ended.
  std::optional<hub::Update> next() {
    const auto deadline = std::chrono::steady_clock::now() + 2s;
    while (std::chrono::steady_clock::now() < deadline) {
      // try_recv() does not wait, hence the short sleep between attempts. Disconnected ends the
      // wait early, since nothing more can come.
      auto got = receiver_->try_recv();
      if (auto* update = std::get_if<hub::Update>(&got)) return std::move(*update);
      if (std::holds_alternative<channel::Disconnected>(got)) return std::nullopt;
      std::this_thread::sleep_for(2ms);
    }
    return std::nullopt;
  }
  // Tells a finished poller from a slow one, which next() reports alike as nullopt. It takes a
  // waiting message off the channel, so call it once the messages have been read, and not after
  // drop_receiver().
  bool ended() { return std::holds_alternative<channel::Disconnected>(receiver_->try_recv()); }
  void drop_receiver() { receiver_.reset(); }
  // May be called more than once: a test can join early, and the destructor then finds nothing
  // left to join.
  void join() {
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::optional<channel::Receiver<hub::Update>> receiver_;
  std::thread thread_;
};

// 'N' for news, 'W' for world.
char kind(const std::optional<hub::Update>& update) {
  if (!update) return '-';
  return std::holds_alternative<hub::News>(*update) ? 'N' : 'W';
}

TEST(Poll, SendsNewsFirstAndAgainEverySixthCycle) {
  FakeService service;
  service.answer("/status", {200, R"({"players": 4, "capacity": 10})"});
  service.answer("/news", {200, valid_news});
  PollThread poller(service.settings(), 20ms);
  std::string kinds;
  for (int i = 0; i < 16; ++i) kinds += kind(poller.next());
  // Each cycle sends one world, and cycles 0, 6 and 12 send news before it. That makes a news and
  // six worlds, twice, then the news and world of cycle 12: 16 messages.
  EXPECT_EQ(kinds, "NWWWWWWNWWWWWWNW");
}

// News is dropped for either reason: an empty list with code 200, then a valid list with code 500.
// In both cases the world of the same cycle is still sent.
TEST(Poll, RejectedOrFailedNewsSendsNothing) {
  FakeService service;
  service.answer("/status", {200, R"({"players": 4, "capacity": 10})"});
  service.answer("/news", {200, "[]"});
  PollThread poller(service.settings(), 20ms);
  EXPECT_EQ(kind(poller.next()), 'W');
  service.answer("/news", {500, valid_news});
  // With the one above, these make eight worlds, cycles 0 to 7. They take in the second news
  // request at cycle 6, which is why at least two are expected below.
  for (int i = 0; i < 7; ++i) EXPECT_EQ(kind(poller.next()), 'W');
  EXPECT_GE(service.requests("/news"), 2);
}

TEST(Poll, EndsAtTheFirstSendAfterTheReceiverIsGone) {
  FakeService service;
  service.answer("/status", {200, R"({"players": 4, "capacity": 10})"});
  PollThread poller(service.settings(), 100ms);
  ASSERT_EQ(kind(poller.next()), 'W');
  poller.drop_receiver();
  // Counted after the receiver is gone, so at most the one cycle whose send fails can add a
  // request.
  const int before = service.requests();
  // join() returns only when poll itself has returned.
  poller.join();
  EXPECT_LE(service.requests() - before, 1);
}

TEST(Poll, WithoutAClientSendsOneUnreachableAndNoRequest) {
  FakeService service;
  Settings settings = service.settings();
  // Text that cannot be read as a certificate, so creating the client fails before anything is
  // sent.
  settings.trust_root = "not a certificate";
  PollThread poller(settings, 20ms);
  auto first = poller.next();
  ASSERT_TRUE(first);
  ASSERT_TRUE(std::holds_alternative<hub::World>(*first));
  EXPECT_TRUE(std::holds_alternative<hub::Unreachable>(std::get<hub::World>(*first).state));
  EXPECT_FALSE(poller.next());  // the channel reports the poller gone, with nothing more
  // An empty next() could also mean a timeout; this shows that the channel is really closed.
  EXPECT_TRUE(poller.ended());
  EXPECT_EQ(service.requests(), 0);
}

}  // namespace
