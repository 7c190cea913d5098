#include "platform/net/listener.hpp"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

#include "platform/net/socket.hpp"

namespace net {

namespace {

timeval to_timeval(std::chrono::milliseconds ms) {
  auto us = std::chrono::duration_cast<std::chrono::microseconds>(ms).count();
  // A zero timeval would mean "no limit" to the kernel.
  if (us <= 0) us = 1;
  return timeval{static_cast<time_t>(us / 1'000'000), static_cast<suseconds_t>(us % 1'000'000)};
}

void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

// ---- Connection ----

Connection::Connection(Connection&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), deadline_(std::exchange(other.deadline_, std::nullopt)) {}

Connection& Connection::operator=(Connection&& other) noexcept {
  if (this != &other) {
    close_fd(fd_);
    fd_ = std::exchange(other.fd_, -1);
    deadline_ = std::exchange(other.deadline_, std::nullopt);
  }
  return *this;
}

Connection::~Connection() { close_fd(fd_); }

bool Connection::set_time_limits(std::chrono::milliseconds read, std::chrono::milliseconds write) {
  if (fd_ < 0) return false;
  int flags = ::fcntl(fd_, F_GETFL);
  if (flags < 0 || ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK) != 0) return false;
  timeval r = to_timeval(read);
  timeval w = to_timeval(write);
  return ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &r, sizeof r) == 0 &&
         ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &w, sizeof w) == 0;
}

bool Connection::readable_before_deadline() {
  for (;;) {
    auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline_ - std::chrono::steady_clock::now()).count();
    if (left <= 0) return false;
    pollfd p{fd_, POLLIN, 0};
    int ready = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, 60'000)));
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) return true;  // recv reports the error itself
  }
}

std::optional<std::size_t> Connection::read(std::span<char> out) {
  if (fd_ < 0) return std::nullopt;
  // The per-read limit still holds for the recv itself.
  if (deadline_ && !readable_before_deadline()) return std::nullopt;
  for (;;) {
    ssize_t n = ::recv(fd_, out.data(), out.size(), 0);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) return std::nullopt;  // EAGAIN here means the read limit expired
  }
}

bool Connection::write_all(std::string_view bytes) {
  if (fd_ < 0) return false;
  while (!bytes.empty()) {
    // A browser that closed its tab must not kill us with SIGPIPE.
    ssize_t n = send_quietly(fd_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

void Connection::close() {
  if (fd_ < 0) return;
  // Closing with unread input makes the kernel send a reset, and browsers may then drop the
  // answer they have not shown yet. Take what is already queued, without waiting for more.
  char sink[4096];
  for (int i = 0; i < 16; ++i) {
    ssize_t n = ::recv(fd_, sink, sizeof sink, MSG_DONTWAIT);
    if (n <= 0 && !(n < 0 && errno == EINTR)) break;
  }
  ::shutdown(fd_, SHUT_RDWR);
  close_fd(fd_);
}

std::vector<bool> readable(std::span<Connection* const> connections, std::chrono::milliseconds limit) {
  std::vector<pollfd> polled;
  polled.reserve(connections.size());
  for (const Connection* c : connections) polled.push_back({c->fd_, POLLIN, 0});
  std::vector<bool> out(connections.size(), false);
  int ready = ::poll(polled.data(), polled.size(), static_cast<int>(std::max<long long>(0, limit.count())));
  if (ready <= 0) return out;
  for (std::size_t i = 0; i < polled.size(); ++i) out[i] = polled[i].revents != 0;
  return out;
}

// ---- Listener ----

std::optional<Listener> Listener::bind_loopback() {
  int fd = tcp_socket();
  if (fd < 0) return std::nullopt;
  Listener listener(fd);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = 0;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return std::nullopt;
  if (::listen(fd, SOMAXCONN) != 0) return std::nullopt;
  return listener;
}

Listener::Listener(Listener&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

Listener& Listener::operator=(Listener&& other) noexcept {
  if (this != &other) {
    close_fd(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

Listener::~Listener() { close_fd(fd_); }

bool Listener::set_nonblocking() {
  if (fd_ < 0) return false;
  int flags = ::fcntl(fd_, F_GETFL);
  return flags >= 0 && ::fcntl(fd_, F_SETFL, flags | O_NONBLOCK) == 0;
}

std::optional<std::uint16_t> Listener::port() const {
  if (fd_ < 0) return std::nullopt;
  sockaddr_in address{};
  socklen_t length = sizeof address;
  if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0 || address.sin_family != AF_INET)
    return std::nullopt;
  return ntohs(address.sin_port);
}

Result<Connection, Listener::AcceptError> Listener::accept() {
  if (fd_ < 0) return fail(AcceptError::failed);
  // The new socket is blocking whatever the listener is.
  int fd = accept_connection(fd_);
  if (fd >= 0) return Connection(fd);
  switch (errno) {
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
    case EINTR:
    // A connection the peer dropped before we took it, or a network error Linux reports on the
    // listener for one pending connection: the listener itself is fine.
    case ECONNABORTED:
    case EPROTO:
    case ENETDOWN:
    case ENOPROTOOPT:
    case EHOSTDOWN:
#ifdef ENONET
    case ENONET:
#endif
    case EHOSTUNREACH:
    case ENETUNREACH:
      return fail(AcceptError::pending);
    default:
      return fail(AcceptError::failed);
  }
}

void Listener::close() { close_fd(fd_); }

// ---- LineReader ----

// One buffer as large as the limit: every byte the limit allows fits, so nothing is ever moved.
LineReader::LineReader(Connection& connection, std::size_t limit)
    : connection_(connection), buffer_(limit), remaining_(limit) {}

bool LineReader::fill() {
  if (remaining_ == 0 || end_ == buffer_.size()) return false;
  std::size_t room = std::min(remaining_, buffer_.size() - end_);
  auto n = connection_.read(std::span<char>(buffer_.data() + end_, room));
  if (!n || *n == 0) return false;
  end_ += *n;
  remaining_ -= *n;
  return true;
}

std::optional<std::string> LineReader::line() {
  std::size_t scanned = start_;
  for (;;) {
    auto begin = buffer_.begin() + static_cast<std::ptrdiff_t>(scanned);
    auto stop = buffer_.begin() + static_cast<std::ptrdiff_t>(end_);
    auto newline = std::find(begin, stop, '\n');
    if (newline != stop) {
      std::size_t at = static_cast<std::size_t>(newline - buffer_.begin());
      std::size_t length = at - start_;
      if (length > 0 && buffer_[at - 1] == '\r') --length;
      std::string text(buffer_.data() + start_, length);
      start_ = at + 1;
      return text;
    }
    scanned = end_;
    if (!fill()) return std::nullopt;
  }
}

}  // namespace net
