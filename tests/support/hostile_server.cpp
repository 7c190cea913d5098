/*
 * Runs the accept loop, the TLS handshakes and the request parsing around a test's behaviour. One
 * thread accepts, and each connection goes to a handler thread that reads the request, records its
 * path, runs the behaviour on a Peer and closes. All the waiting loops look at the shared
 * stopping_ flag between short waits, which lets the destructor join every thread.
 */
#include "support/hostile_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <csignal>
#include <stdexcept>

namespace hostile {

namespace {

constexpr timeval io_slice{0, 200'000};  // how often a blocked write looks at `stopping`

}  // namespace

int loopback_listener(int& port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  // The port was left at zero, so bind picks a free one and getsockname, which has to come last,
  // reads it back.
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 64) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
    throw std::runtime_error("loopback listener");
  port = ntohs(addr.sin_port);
  return fd;
}

bool Peer::send(std::string_view bytes) {
  while (!bytes.empty()) {
    if (stopping_) return false;
    // Sends at most 65536 bytes a call, which fits an int and gives stopping_ a look between
    // pieces: 200000 bytes go as three full pieces and one of 3392.
    int n = SSL_write(ssl_, bytes.data(), static_cast<int>(std::min<std::size_t>(bytes.size(), 1 << 16)));
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      sent_ += static_cast<std::size_t>(n);
      continue;
    }
    int error = SSL_get_error(ssl_, n);
    // A write that ran into the socket timeout reports one of these two and is tried again with
    // the same bytes.
    if (error != SSL_ERROR_WANT_WRITE && error != SSL_ERROR_WANT_READ) return false;
  }
  return true;
}

bool Peer::pause(std::chrono::milliseconds time) const {
  auto until = std::chrono::steady_clock::now() + time;
  while (std::chrono::steady_clock::now() < until) {
    if (stopping_) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Looks once more, as the stop may have come during the last sleep.
  return !stopping_;
}

bool Peer::wait_for_close(std::chrono::milliseconds limit) const {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!stopping_ && std::chrono::steady_clock::now() < until) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, 50) <= 0) continue;
    char buffer[256];
    const int n = SSL_read(ssl_, buffer, sizeof buffer);
    // Data from the client is dropped; only the end of the connection matters here.
    if (n > 0) continue;
    const int error = SSL_get_error(ssl_, n);
    if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) return true;
  }
  return false;
}

// Only sets a flag: handle() does the reset after the behaviour has returned.
void Peer::reset() { reset_ = true; }

bool Peer::read_request() {
  std::string& head = request_.head;
  char c;
  while (head.find("\r\n\r\n") == std::string::npos) {
    if (stopping_ || head.size() > 65'536) return false;
    // Reads byte by byte so that nothing after the blank line is taken; the body is left for the
    // loop below.
    int n = SSL_read(ssl_, &c, 1);
    if (n <= 0) {
      int error = SSL_get_error(ssl_, n);
      if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) continue;
      return false;
    }
    head.push_back(c);
  }
  std::size_t space = head.find(' ');
  request_.method = head.substr(0, space);
  // In "GET /a HTTP/1.1" the spaces are at 3 and 6, so the path is 6 - 3 - 1 = 2 characters from
  // position 4.
  request_.path = head.substr(space + 1, head.find(' ', space + 1) - space - 1);
  // A POST body is taken in full, so that closing does not turn into a reset.
  std::size_t at = head.find("Content-Length: ");
  if (at == std::string::npos) at = head.find("content-length: ");
  // 16 is the length of "Content-Length: ". Without the header the length is 0 and no body is
  // read.
  std::size_t length = at == std::string::npos ? 0 : std::stoul(head.substr(at + 16));
  std::string body(length, '\0');
  for (std::size_t got = 0; got < length;) {
    if (stopping_) return false;
    int n = SSL_read(ssl_, body.data() + got, static_cast<int>(length - got));
    if (n > 0) {
      got += static_cast<std::size_t>(n);
      continue;
    }
    int error = SSL_get_error(ssl_, n);
    if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) return false;
  }
  return true;
}

Server::Server(Behaviour behaviour, const test_updates::Credentials& credentials) : behaviour_(std::move(behaviour)) {
  // A client that hangs up mid-answer must end the write, not the test program.
  std::signal(SIGPIPE, SIG_IGN);
  ctx_ = SSL_CTX_new(TLS_server_method());
  if (!ctx_ || SSL_CTX_use_certificate(ctx_, credentials.cert.get()) != 1 ||
      SSL_CTX_use_PrivateKey(ctx_, credentials.key.get()) != 1)
    throw std::runtime_error("SSL_CTX");
  SSL_CTX_set_mode(ctx_, SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
  listener_ = loopback_listener(port_);
  // Started last, since serve() uses the listener and the handlers it starts use the TLS context.
  thread_ = std::thread([this] { serve(); });
}

Server::~Server() {
  stopping_ = true;
  // The accept thread is joined first, so handlers_ can no longer grow while the loop below walks
  // it.
  thread_.join();
  for (auto& handler : handlers_) handler.join();
  ::close(listener_);
  SSL_CTX_free(ctx_);
}

void Server::serve() {
  while (!stopping_) {
    pollfd p{listener_, POLLIN, 0};
    if (::poll(&p, 1, 20) <= 0) continue;
    int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    // Counted before the handshake, so a client that refuses the certificate counts too.
    ++connections_;
    std::lock_guard lock(mutex_);
    handlers_.emplace_back([this, fd] { handle(fd); });
  }
}

void Server::handle(int fd) {
  // Reads and writes wake up now and then, so that a stalled client never outlives the server.
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &io_slice, sizeof io_slice);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &io_slice, sizeof io_slice);
  SSL* ssl = SSL_new(ctx_);
  SSL_set_fd(ssl, fd);
  int accepted = 0;
  while (!stopping_ && (accepted = SSL_accept(ssl)) != 1) {
    int error = SSL_get_error(ssl, accepted);
    if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) break;
  }
  if (accepted == 1) {
    Peer peer(ssl, fd, stopping_, sent_);
    if (peer.read_request()) {
      {
        // The lock ends with this block: a behaviour may run for long, and holding it would block
        // paths() and other connections.
        std::lock_guard lock(mutex_);
        paths_.push_back(peer.request().path);
      }
      behaviour_(peer);
    }
    if (peer.reset_) {
      // Lingering for zero seconds makes close() send a reset; the TLS goodbye is skipped as well.
      linger hard{1, 0};
      ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    } else {
      SSL_shutdown(ssl);
    }
  }
  SSL_free(ssl);
  ::close(fd);
}

std::vector<std::string> Server::paths() {
  std::lock_guard lock(mutex_);
  return paths_;
}

std::string head(int status, std::size_t length) {
  return "HTTP/1.1 " + std::to_string(status) + " Hostile\r\nContent-Type: application/json\r\nContent-Length: " +
         std::to_string(length) + "\r\nConnection: close\r\n\r\n";
}

std::string answer(int status, std::string_view body, std::string_view headers) {
  std::string out = head(status, body.size());
  // Goes in before the final blank line, so each extra header must bring its own "\r\n".
  out.insert(out.size() - 2, headers);
  return out + std::string(body);
}

}  // namespace hostile
