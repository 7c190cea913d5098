// The loopback listener's sockets, as the sign-in uses them: a non-blocking listener, and
// connections that block and never end the process with SIGPIPE.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "platform/net/listener.hpp"

namespace {

using namespace std::chrono_literals;

int connect_to(std::uint16_t port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Polls the non-blocking listener for the connection that is on its way.
std::optional<net::Connection> accept_soon(net::Listener& listener) {
  for (int i = 0; i < 200; ++i) {
    auto connection = listener.accept();
    if (connection) return std::move(*connection);
    if (connection.error() == net::Listener::AcceptError::failed) return std::nullopt;
    std::this_thread::sleep_for(10ms);
  }
  return std::nullopt;
}

TEST(Listener, AcceptedConnectionsBlockThoughTheListenerDoesNot) {
  auto listener = net::Listener::bind_loopback();
  ASSERT_TRUE(listener);
  ASSERT_TRUE(listener->set_nonblocking());
  auto port = listener->port();
  ASSERT_TRUE(port);
  EXPECT_FALSE(listener->accept()) << "nothing is waiting yet";

  int peer = connect_to(*port);
  ASSERT_GE(peer, 0);
  auto connection = accept_soon(*listener);
  ASSERT_TRUE(connection);
  // No time limits set: a read waits for the bytes the peer sends a little later.
  std::thread sender([peer] {
    std::this_thread::sleep_for(200ms);
    (void)::send(peer, "GET", 3, 0);
  });
  char buffer[8];
  auto n = connection->read(buffer);
  sender.join();
  ASSERT_TRUE(n) << "the read did not wait";
  EXPECT_EQ(std::string(buffer, *n), "GET");
  ::close(peer);
}

TEST(Listener, WritingToAPeerThatLeftFailsWithoutASignal) {
  // SIGPIPE at its default, as in a process that did not ignore it: a send that raised it
  // would end this test program.
  struct sigaction previous {};
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  ASSERT_EQ(::sigaction(SIGPIPE, &fallback, &previous), 0);

  auto listener = net::Listener::bind_loopback();
  ASSERT_TRUE(listener);
  ASSERT_TRUE(listener->set_nonblocking());
  int peer = connect_to(*listener->port());
  ASSERT_GE(peer, 0);
  auto connection = accept_soon(*listener);
  ASSERT_TRUE(connection);
  ASSERT_TRUE(connection->set_time_limits(2s, 2s));
  ::close(peer);

  // The first write may still be taken; the peer's reset makes a later one fail.
  const std::string page(64 << 10, 'x');
  bool failed = false;
  for (int i = 0; i < 50 && !failed; ++i) {
    failed = !connection->write_all(page);
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_TRUE(failed);
  ::sigaction(SIGPIPE, &previous, nullptr);
}

}  // namespace
