// A hub with its own poll thread, against the fake service (which counts requests) and against
// quillmere-service with its status and news files edited while it runs.
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <variant>

#include <gtest/gtest.h>

#include "fake_service.hpp"
#include "hub/hub.hpp"
#include "support/service_fixture.hpp"

namespace {

using namespace std::chrono_literals;
using hub_test::FakeService;

constexpr auto pause = 100ms;
constexpr auto news_cycle = pause * hub::news_every;

std::string news_titled(const std::string& title) {
  return R"([{"tag":"TAG","title":")" + title + R"(","summary":"S.","notes":["n"]}])";
}

// Refreshes the hub every few milliseconds until `done` holds or the time is up.
bool refresh_until(hub::Hub& h, std::chrono::milliseconds limit, const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  do {
    h.refresh();
    if (done()) return true;
    std::this_thread::sleep_for(5ms);
  } while (std::chrono::steady_clock::now() < deadline);
  return false;
}

bool online(const hub::Hub& h, std::uint64_t players, std::uint64_t capacity) {
  auto* world = std::get_if<hub::Online>(&h.world);
  return world && world->players == players && world->capacity == capacity;
}

TEST(HubPoll, DroppingTheHubEndsItsThreadAtTheNextSend) {
  FakeService service;
  service.answer("/status", {200, R"({"players": 1, "capacity": 9})"});
  {
    hub::Hub h(service.settings(), pause);
    ASSERT_TRUE(refresh_until(h, 3s, [&] { return online(h, 1, 9); }));
  }
  const int at_drop = service.requests();
  // One more cycle may still ask (its send is the one that fails); nothing after that.
  std::this_thread::sleep_for(pause * 3);
  const int settled = service.requests();
  EXPECT_LE(settled - at_drop, 1);
  std::this_thread::sleep_for(pause * 8);  // past a news cycle too
  EXPECT_EQ(service.requests(), settled);
}

TEST(HubPoll, WithoutAClientTheWorldIsUnreachableAndNothingIsAsked) {
  FakeService service;
  Settings settings = service.settings();
  settings.trust_root.clear();
  hub::Hub h(settings, pause);
  ASSERT_TRUE(refresh_until(h, 3s, [&] { return std::holds_alternative<hub::Unreachable>(h.world); }));
  EXPECT_EQ(h.stories, hub::builtin_stories());
  std::this_thread::sleep_for(pause * 2);
  EXPECT_EQ(service.requests(), 0);
}

// Files the service reads for every request are replaced whole, never seen half-written.
void replace(const std::filesystem::path& file, const std::string& text) {
  write_text(file.string() + ".new", text);
  std::filesystem::rename(file.string() + ".new", file);
}

TEST(HubPoll, FollowsTheLiveService) {
  DataFolder data;
  replace(data.root / "status.json", R"({"players": 3, "capacity": 50})");
  replace(data.root / "news.json", news_titled("First"));
  Service service(data.root);
  Settings settings = hub_test::settings_for(service.port());
  hub::Hub h(settings, pause);

  ASSERT_TRUE(refresh_until(h, 3s, [&] { return online(h, 3, 50) && h.stories[0].title == "First"; }));

  replace(data.root / "status.json", R"({"maintenance": true})");
  EXPECT_TRUE(refresh_until(h, pause * 3 + 1s,
                            [&] { return std::holds_alternative<hub::Maintenance>(h.world); }));
  replace(data.root / "status.json", "[7, 8, false]");
  EXPECT_TRUE(refresh_until(h, pause * 3 + 1s, [&] { return online(h, 7, 8); }));

  replace(data.root / "news.json", news_titled("Second"));
  EXPECT_TRUE(refresh_until(h, news_cycle * 2 + 1s, [&] { return h.stories[0].title == "Second"; }));

  // A rejected document keeps the stories; so does an open story, until it is closed.
  replace(data.root / "news.json", "[]");
  refresh_until(h, news_cycle * 2, [] { return false; });
  EXPECT_EQ(h.stories[0].title, "Second");
  h.reading = true;
  replace(data.root / "news.json", news_titled("Third"));
  refresh_until(h, news_cycle * 2, [] { return false; });
  EXPECT_EQ(h.stories[0].title, "Second");
  h.reading = false;
  EXPECT_TRUE(refresh_until(h, news_cycle * 2 + 1s, [&] { return h.stories[0].title == "Third"; }));

  // The service keeps serving the last good status when its file turns implausible.
  replace(data.root / "status.json", R"({"players": 9, "capacity": 8})");
  refresh_until(h, pause * 3 + 1s, [] { return false; });
  EXPECT_TRUE(online(h, 7, 8));
}

}  // namespace
