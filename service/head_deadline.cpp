#include "service/head_deadline.hpp"

#include <sys/socket.h>

#include <algorithm>

namespace service {
namespace {

void on_free(void* parent, void* ptr, CRYPTO_EX_DATA*, int, long, void*) {
  if (ptr) static_cast<HeadDeadline*>(ptr)->freed(static_cast<const SSL*>(parent));
}

// The watcher of a context, and of a connection once its first handshake began.
int context_index() {
  static const int index = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
  return index;
}
int connection_index() {
  static const int index = SSL_get_ex_new_index(0, nullptr, nullptr, nullptr, on_free);
  return index;
}

void on_info(const SSL* ssl, int where, int) {
  if (!(where & SSL_CB_HANDSHAKE_START)) return;
  // Only the first handshake of a connection: TLS 1.3 starts others after it.
  if (SSL_get_ex_data(ssl, connection_index())) return;
  auto* owner = static_cast<HeadDeadline*>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), context_index()));
  if (!owner) return;
  SSL_set_ex_data(const_cast<SSL*>(ssl), connection_index(), owner);
  owner->handshake_started(ssl);
}

}  // namespace

HeadDeadline::HeadDeadline(std::chrono::milliseconds head, std::chrono::milliseconds keep_alive)
    : head_(head), keep_alive_(keep_alive), watcher_([this] { run(); }) {}

HeadDeadline::~HeadDeadline() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  watcher_.join();
}

void HeadDeadline::watch(SSL_CTX* context) {
  connection_index();
  SSL_CTX_set_ex_data(context, context_index(), this);
  SSL_CTX_set_info_callback(context, on_info);
}

void HeadDeadline::handshake_started(const SSL* ssl) { arm(ssl, std::chrono::steady_clock::now() + head_); }

void HeadDeadline::freed(const SSL* ssl) {
  std::lock_guard lock(mutex_);
  watched_.erase(ssl);
}

void HeadDeadline::request_read(const SSL* ssl) {
  if (ssl) freed(ssl);
}

void HeadDeadline::answered(const SSL* ssl) {
  if (ssl) arm(ssl, std::chrono::steady_clock::now() + keep_alive_ + head_);
}

void HeadDeadline::arm(const SSL* ssl, std::chrono::steady_clock::time_point deadline) {
  // Read on the connection's own thread; the watcher uses only the number.
  const int fd = SSL_get_fd(ssl);
  if (fd < 0) return;
  {
    std::lock_guard lock(mutex_);
    watched_[ssl] = {fd, deadline};
  }
  changed_.notify_all();
}

void HeadDeadline::run() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    const auto now = std::chrono::steady_clock::now();
    auto next = now + std::chrono::hours(1);
    for (auto it = watched_.begin(); it != watched_.end();) {
      if (it->second.deadline <= now) {
        // The worker's read ends; the library then frees the connection and closes the socket,
        // which stays open (and so this number its own) until it has been forgotten here.
        ::shutdown(it->second.fd, SHUT_RDWR);
        it = watched_.erase(it);
      } else {
        next = std::min(next, it->second.deadline);
        ++it;
      }
    }
    changed_.wait_until(lock, next);
  }
}

}  // namespace service
