/*
 * Accepts loopback connections on one thread and gives each its own pump thread, which opens a
 * connection to the target port and copies bytes both ways unread, so TLS passes through intact.
 * The threads share the stop flag and the atomic counters, and their waits in poll last at most
 * 100 ms, so the destructor can stop and join them.
 */
#include "relay.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

#include "support/hostile_server.hpp"

namespace hostile {
namespace {

int connect_to(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) return fd;
  if (fd >= 0) ::close(fd);
  return -1;
}

// send may take only part of the data, so this loops until all is gone; MSG_NOSIGNAL turns a
// closed peer into a false return instead of a SIGPIPE that would end the test process.
bool send_all(int fd, const char* data, std::size_t n) {
  while (n > 0) {
    ssize_t sent = ::send(fd, data, n, MSG_NOSIGNAL);
    if (sent <= 0) return false;
    data += sent;
    n -= static_cast<std::size_t>(sent);
  }
  return true;
}

}  // namespace

Relay::Relay(int target_port, std::uint64_t cut) : target_port_(target_port), cut_(cut) {
  listener_ = loopback_listener(port_);
  thread_ = std::thread([this] { serve(); });
}

Relay::~Relay() {
  // The flag comes first, then the accept thread is joined, so pumps_ can't grow while its threads
  // are joined.
  stopping_ = true;
  ::shutdown(listener_, SHUT_RDWR);
  thread_.join();
  ::close(listener_);
  std::lock_guard lock(mutex_);
  for (auto& t : pumps_) t.join();
}

void Relay::serve() {
  for (;;) {
    pollfd p{listener_, POLLIN, 0};
    if (::poll(&p, 1, 100) < 0 || stopping_) return;
    if (!(p.revents & POLLIN)) continue;
    int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    ++connections_;
    std::lock_guard lock(mutex_);
    pumps_.emplace_back([this, client] { pump(client); });
  }
}

void Relay::pump(int client) {
  int server = connect_to(target_port_);
  std::uint64_t down = 0;
  char buffer[16384];
  while (server >= 0 && !stopping_) {
    pollfd fds[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
    if (::poll(fds, 2, 100) < 0) break;
    // A hang-up or error also leads to recv, whose result of 0 or less ends the pump.
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
      if (n <= 0 || !send_all(server, buffer, static_cast<std::size_t>(n))) break;
    }
    if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) {
      ssize_t n = ::recv(server, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      std::size_t pass = static_cast<std::size_t>(n);
      // down stays below cut_ here, so the subtraction can't wrap: with a cut of 20000 and 16384
      // bytes passed, at most 3616 more go through.
      if (cut_ > 0) pass = static_cast<std::size_t>(std::min<std::uint64_t>(pass, cut_ - down));
      if (!send_all(client, buffer, pass)) break;
      down += pass;
      down_ += pass;
      if (cut_ > 0 && down >= cut_) break;  // the line drops the connection here
    }
  }
  if (server >= 0) ::close(server);
  ::close(client);
}

}  // namespace hostile
