// The sign-in listener under abuse from other programs on this machine and from pages on other
// origins: nothing they send ends the sign-in, holds it up for long, or gets a code exchanged.
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <random>

#include <gtest/gtest.h>

#include "support/auth_service.hpp"
#include "support/login_harness.hpp"
#include "texts.hpp"

namespace signin_test {
namespace {

const std::string code(64, 'c');
const std::string ticket = "0123456789abcdef0123456789ABCDEF0123456789abcdef0123456789ABCDEF";

std::size_t open_descriptors() {
  std::size_t n = 0;
  for (auto it = std::filesystem::directory_iterator("/proc/self/fd"); it != std::filesystem::directory_iterator(); ++it)
    ++n;
  return n;
}

// Sends one byte every `every` until the listener closes the connection (or 20 s pass).
std::thread drip(int fd, std::chrono::milliseconds every) {
  return std::thread([fd, every] {
    const std::string request = callback_line(code, std::string(64, 'e'));
    const auto until = std::chrono::steady_clock::now() + 20s;
    for (std::size_t i = 0; std::chrono::steady_clock::now() < until; ++i) {
      if (::send(fd, request.data() + i % request.size(), 1, MSG_NOSIGNAL) != 1) return;
      std::this_thread::sleep_for(every);
    }
  });
}

class Abuse : public ::testing::Test {
 protected:
  Abuse() { service.answer({200, ticket_json("Merlin_7", ticket)}); }
  // The real callback still goes through, and it is the only code ever exchanged.
  void expect_sign_in_completes(LoginRun& run) {
    EXPECT_FALSE(run.finished_within(0ms));
    std::string answer = round_trip(run.port, callback_request(code, run.state, run.port));
    EXPECT_EQ(status_line(answer), "HTTP/1.1 200 OK");
    auto result = run.result();
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(result->username, "Merlin_7");
    EXPECT_EQ(service.seen().size(), 1u);
  }
  AuthService service;
  Settings settings = service.settings();
  net::ServiceClient client = client_for(settings);
};

TEST_F(Abuse, APeerSendingAByteNowAndThenIsCutOffAfterTwoSeconds) {
  LoginRun run(client, settings);
  int fd = connect_to(run.port);
  ASSERT_GE(fd, 0);
  auto started = std::chrono::steady_clock::now();
  std::thread dripping = drip(fd, 300ms);  // each byte well inside the 2-second read limit
  std::string answer = read_to_end(fd);
  auto held = std::chrono::steady_clock::now() - started;
  ::shutdown(fd, SHUT_RDWR);
  dripping.join();
  ::close(fd);
  EXPECT_EQ(status_line(answer), "HTTP/1.1 400 Bad Request");
  EXPECT_GE(held, 1900ms);
  EXPECT_LT(held, 3s);
  expect_sign_in_completes(run);
}

TEST_F(Abuse, CancelAndTimeOutAreHonouredWhilePeersDrip) {
  for (bool cancel : {true, false}) {
    SCOPED_TRACE(cancel ? "cancel" : "time-out");
    LoginRun run(client, settings, false, cancel ? 300s : 1s);
    std::vector<int> fds;
    std::vector<std::thread> drips;
    for (int i = 0; i < 3; ++i) {
      fds.push_back(connect_to(run.port));
      drips.push_back(drip(fds.back(), 1900ms));
    }
    if (cancel) {
      std::this_thread::sleep_for(200ms);
      run.cancel();
    }
    // Whatever connection is being read when the wait ends gets at most its two seconds.
    EXPECT_TRUE(run.finished_within(3500ms));
    auto result = run.result();
    ASSERT_FALSE(result);
    EXPECT_STREQ(result.error(), cancel ? texts::signin_cancelled : texts::signin_timed_out);
    for (int fd : fds) ::shutdown(fd, SHUT_RDWR);
    for (auto& d : drips) d.join();
    for (int fd : fds) ::close(fd);
  }
  EXPECT_TRUE(service.seen().empty());
}

TEST_F(Abuse, AThousandJunkConnectionsNeitherEndNorStallTheSignIn) {
  LoginRun run(client, settings);
  const std::size_t descriptors = open_descriptors();  // the listener's among them
  std::atomic<int> answered_400{0};
  auto junk = [&](int id) {
    std::mt19937 random(static_cast<unsigned>(id));
    int fd = connect_to(run.port);
    if (fd < 0) return;
    std::string request;
    switch (id % 5) {
      case 0: break;  // connect and leave at once
      case 1: {       // leave with a reset
        linger hard{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        break;
      }
      case 2:  // random bytes
        request.resize(1 + random() % 9000);
        for (char& c : request) c = static_cast<char>(random());
        break;
      case 3:  // a callback with a guessed state
        request = callback_request(code, std::string(64, "0123456789abcdef"[id % 16]), run.port);
        break;
      case 4:  // half a request
        request = "GET /callback?code=" + code.substr(0, static_cast<std::size_t>(id % 64));
        break;
    }
    if (!request.empty()) {
      ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
      ::shutdown(fd, SHUT_WR);
      if (status_line(read_to_end(fd)) == "HTTP/1.1 400 Bad Request") ++answered_400;
    }
    ::close(fd);
  };
  auto started = std::chrono::steady_clock::now();
  std::vector<std::thread> clients;
  for (int t = 0; t < 8; ++t)
    clients.emplace_back([&, t] {
      for (int i = t; i < 1000; i += 8) junk(i);
    });
  for (auto& c : clients) c.join();
  EXPECT_LT(std::chrono::steady_clock::now() - started, 30s);
  EXPECT_EQ(answered_400, 600);  // every one that sent something heard back

  // Those that left at once may still wait in the backlog; once taken, none stays open.
  for (int i = 0; i < 500 && open_descriptors() != descriptors; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(open_descriptors(), descriptors);
  expect_sign_in_completes(run);
}

TEST_F(Abuse, RequestsNamingAnotherHostAreRefused) {
  LoginRun run(client, settings);
  const std::string port = std::to_string(run.port);
  // A page of another origin that rebinds its own name to 127.0.0.1 sends that name as Host.
  const std::string hosts[] = {"evil.example:" + port,
                               "evil.example",
                               "127.0.0.1.evil.example:" + port,
                               "127.0.0.1:" + port + ".evil.example",
                               "127.0.0.1:" + port + "@evil.example",
                               "evil.example@127.0.0.1:" + port,
                               "127.0.0.1:" + port + ", evil.example",
                               "[::1]:" + port,
                               "127.0.0.2:" + port,
                               "127.0.0.1",
                               "127.0.0.1:0" + port};
  for (const auto& host : hosts) {
    SCOPED_TRACE(host);
    std::string answer =
        round_trip(run.port, callback_line(code, run.state) + "Host: " + host + "\r\nOrigin: http://evil.example\r\n\r\n");
    EXPECT_EQ(status_line(answer), "HTTP/1.1 400 Bad Request");
    EXPECT_FALSE(run.finished_within(0ms));
  }
  // The right Host with a guessed state: what a page that cannot read our answers can send.
  std::string guessed = round_trip(run.port, callback_request(code, std::string(64, '0'), run.port));
  EXPECT_EQ(status_line(guessed), "HTTP/1.1 400 Bad Request");
  EXPECT_TRUE(service.seen().empty());
  expect_sign_in_completes(run);
}

}  // namespace
}  // namespace signin_test
