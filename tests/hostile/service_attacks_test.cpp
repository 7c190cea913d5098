// A hostile update and game service on loopback: every attack ends each operation that meets it
// (manifest fetch, artifact download, hub status and news, ticket exchange) with the operation's
// own text and within its time limit. What whole jobs leave behind is job_attacks_test.cpp's.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <variant>

#include "browser/exchange.hpp"
#include "support/hostile_server.hpp"
#include "hub/service.hpp"
#include "job_home.hpp"
#include "platform/channel.hpp"
#include "texts.hpp"
#include "updates/artifact.hpp"
#include "jobs/job.hpp"
#include "updates/manifest.hpp"

namespace hostile {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const std::string ticket(64, 'a');
const std::string code(64, 'c');
const std::string verifier(64, 'd');
const updates::Artifact artifact{std::string(64, 'e'), 1000};

net::ServiceClient client_for(const std::string& origin) {
  auto client = net::ServiceClient::create(service_settings(origin));
  if (!client) throw std::runtime_error("client");
  return *client;
}

// What one operation made of the attack: its error text, or what it returned.
std::string manifest(const net::ServiceClient& c) {
  auto got = updates::fetch_manifest(c, ticket);
  return got ? "manifest" : got.error();
}
std::string download(const net::ServiceClient& c) {
  auto [events, _] = channel::make<updates::Event>();
  auto got = updates::download(artifact, c, ticket, events, texts::label_downloading_quillmere);
  return got ? "bytes" : got.error();
}
std::string status(const net::ServiceClient& c) {
  return std::holds_alternative<hub::Unreachable>(hub::check(c)) ? "Unreachable" : "a world state";
}
std::string news(const net::ServiceClient& c) { return hub::get(c, "news") ? "a body" : "nothing"; }
std::string exchange(const net::ServiceClient& c) {
  auto got = browser::exchange(c, c.service_origin(), code, verifier, 50000);
  return got ? "a ticket" : got.error();
}

struct Operation {
  const char* name;
  std::function<std::string(const net::ServiceClient&)> run;
};
const Operation operations[] = {{"manifest", manifest}, {"download", download}, {"hub status", status},
                                {"hub news", news},     {"exchange", exchange}};

// Per operation, in the order above.
struct Expected {
  std::string manifest, download, status, news, exchange;
  const std::string& operator[](std::size_t i) const {
    const std::string* all[] = {&manifest, &download, &status, &news, &exchange};
    return *all[i];
  }
};

// Never a whole JSON value, however much of it is read.
const std::string endless_block(65'536, '[');

struct Attack {
  const char* name;
  Server::Behaviour behaviour;
  Expected expected;
  std::chrono::milliseconds limit;  // the slowest operation's limit, plus scheduling slack
  const test_updates::Credentials* credentials = nullptr;
};

TEST(ServiceAttacks, EveryOperationEndsWithItsTextInTime) {
  const auto other_ca = test_updates::make_ca("Another CA");
  const auto other_ca_server = test_updates::make_server_cert(other_ca, "IP:127.0.0.1");
  const auto other_name = test_updates::make_server_cert(test_updates::dev_ca(), "DNS:elsewhere.test");
  Server redirect_target([](Peer& p) { p.send(answer(200, "[]")); });

  const Expected unreachable{texts::update_unreachable, texts::update_unreachable, "Unreachable", "nothing",
                             texts::signin_unreachable};
  const Expected oversized{texts::verification_failed, texts::verification_failed, "Unreachable", "nothing",
                           texts::signin_expired};
  const Expected broken_off{texts::download_interrupted, texts::download_interrupted, "Unreachable", "nothing",
                            texts::signin_expired};
  const Attack attacks[] = {
      {"redirect",
       [&](Peer& p) { p.send(answer(302, "", "Location: " + redirect_target.origin() + p.request().path + "\r\n")); },
       {texts::release_unavailable, texts::release_unavailable, "Unreachable", "nothing", texts::signin_unavailable},
       3s},
      {"certificate of another CA", [](Peer& p) { p.send(answer(200, "{}")); }, unreachable, 3s, &other_ca_server},
      {"certificate for another name", [](Peer& p) { p.send(answer(200, "{}")); }, unreachable, 3s, &other_name},
      {"endless body",
       [](Peer& p) {
         p.send("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
         while (p.send(endless_block)) {
         }
       },
       oversized, 5s},
      {"64 MiB of JSON",
       [](Peer& p) {
         constexpr std::size_t total = 64u << 20;
         std::string block(1u << 20, ' ');
         p.send(head(200, total) + "[");
         for (std::size_t sent = 1; sent + block.size() < total && p.send(block); sent += block.size()) {
         }
       },
       oversized, 5s},
      {"connection dropped mid-body",
       [](Peer& p) { p.send(head(200, 2000) + std::string(1000, ' ')); }, broken_off, 3s},
      {"connection reset mid-body",
       [](Peer& p) {
         p.send(head(200, 2000) + std::string(1000, ' '));
         p.pause(300ms);  // a reset throws away what the client has not read yet
         p.reset();
       },
       broken_off, 3s},
  };

  for (const auto& attack : attacks) {
    Server server(attack.behaviour, attack.credentials ? *attack.credentials : test_updates::dev_server());
    const auto client = client_for(server.origin());
    for (std::size_t i = 0; i < std::size(operations); ++i) {
      SCOPED_TRACE(std::string(attack.name) + " / " + operations[i].name);
      auto started = Clock::now();
      EXPECT_EQ(operations[i].run(client), attack.expected[i]);
      EXPECT_LT(Clock::now() - started, attack.limit);
    }
    // 64 MiB were never taken in: each client stopped right after its cap.
    EXPECT_LT(server.bytes_sent(), std::size_t{24} << 20) << attack.name;
  }
  EXPECT_EQ(redirect_target.connections(), 0);
}

// A server that sends nothing, or one byte a second, is cut off at the operation's own time limit:
// 5 s for the hub, 8 s connect limit, 12 s for the exchange.
TEST(ServiceAttacks, SilenceAndTrickleEndAtTheShortTimeLimits) {
  struct Case {
    const char* name;
    Server::Behaviour behaviour;
    std::size_t operation;
    std::string expected;
    std::chrono::seconds limit;
  };
  const Server::Behaviour silent = [](Peer& p) { p.pause(60s); };
  const Server::Behaviour trickle = [](Peer& p) {
    if (!p.send(head(200, 5000))) return;
    while (p.send(" ") && p.pause(1s)) {
    }
  };
  const Case cases[] = {
      {"silent after the request", silent, 2, "Unreachable", 5s},
      {"silent after the request", silent, 3, "nothing", 5s},
      {"silent after the request", silent, 4, texts::signin_unreachable, 12s},
      {"trickled body", trickle, 2, "Unreachable", 5s},
      {"trickled body", trickle, 3, "nothing", 5s},
      {"trickled body", trickle, 4, texts::signin_expired, 12s},
  };
  std::vector<std::future<void>> runs;
  for (const auto& c : cases) {
    runs.push_back(std::async(std::launch::async, [&c] {
      Server server(c.behaviour);
      auto started = Clock::now();
      std::string got = operations[c.operation].run(client_for(server.origin()));
      auto took = Clock::now() - started;
      EXPECT_EQ(got, c.expected) << c.name << " / " << operations[c.operation].name;
      EXPECT_GT(took, c.limit - 1s) << c.name << " / " << operations[c.operation].name;
      EXPECT_LT(took, c.limit + 2s) << c.name << " / " << operations[c.operation].name;
    }));
  }
  // A listener that never even answers the TLS handshake: the 8-second connect limit.
  runs.push_back(std::async(std::launch::async, [] {
    test_updates::SilentListener listener;
    const auto client = client_for("https://127.0.0.1:" + std::to_string(listener.port()));
    for (std::size_t i : {0u, 1u, 4u}) {
      auto started = Clock::now();
      std::string got = operations[i].run(client);
      auto took = Clock::now() - started;
      EXPECT_EQ(got, i == 4 ? texts::signin_unreachable : texts::update_unreachable) << operations[i].name;
      EXPECT_GT(took, 7s) << operations[i].name;
      EXPECT_LT(took, 10s) << operations[i].name;
    }
  }));
  for (auto& run : runs) run.get();
}

// The manifest fetch has the 120-second whole-call limit; a download has none but ends once it
// has crept below 1,024 bytes a second for 30 seconds.
TEST(ServiceAttacks, UpdateServiceStallsEndAtTheirLimits) {
  const Server::Behaviour silent = [](Peer& p) { p.pause(200s); };
  const Server::Behaviour trickle = [](Peer& p) {
    if (!p.send(head(200, 5000))) return;
    while (p.send(" ") && p.pause(1s)) {
    }
  };
  struct Case {
    const char* name;
    const Server::Behaviour& behaviour;
    std::size_t operation;
    const char* expected;
    std::chrono::seconds limit;
  };
  const Case cases[] = {
      {"manifest, silent", silent, 0, texts::update_unreachable, 120s},
      {"manifest, trickled", trickle, 0, texts::download_interrupted, 120s},
      {"download, silent", silent, 1, texts::update_unreachable, 30s},
      {"download, trickled", trickle, 1, texts::download_interrupted, 30s},
  };
  std::vector<std::future<void>> runs;
  for (const auto& c : cases) {
    runs.push_back(std::async(std::launch::async, [&c] {
      Server server(c.behaviour);
      auto started = Clock::now();
      std::string got = operations[c.operation].run(client_for(server.origin()));
      auto took = Clock::now() - started;
      EXPECT_EQ(got, c.expected) << c.name;
      EXPECT_GT(took, c.limit - 1s) << c.name;
      EXPECT_LT(took, c.limit + 5s) << c.name;
    }));
  }
  for (auto& run : runs) run.get();
}

}  // namespace
}  // namespace hostile
