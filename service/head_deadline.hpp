#pragma once
// A deadline for everything a client sends before it is answered: the TLS handshake and the
// request head (and a small body). The library's read timeout holds per read, so a client that
// sends one header line every few seconds would keep a worker for as long as it likes; this
// shuts such a connection down once its deadline has passed.
//
// A connection is watched from the start of its handshake until its request has been read, and
// again from the end of each answer (the wait for the next request is bounded by the keep-alive
// time, which the deadline adds). Connections are told apart by their SSL object, forgotten when
// the library frees it, before it closes the socket.
#include <openssl/ssl.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace service {

class HeadDeadline {
 public:
  HeadDeadline(std::chrono::milliseconds head, std::chrono::milliseconds keep_alive);
  ~HeadDeadline();
  HeadDeadline(const HeadDeadline&) = delete;
  HeadDeadline& operator=(const HeadDeadline&) = delete;

  // Watches the handshakes of this context's connections from now on.
  void watch(SSL_CTX* context);
  // The handshake of a connection has begun; the library has freed a connection.
  void handshake_started(const SSL* ssl);
  void freed(const SSL* ssl);
  // The request of this connection has been read.
  void request_read(const SSL* ssl);
  // An answer has been written; the next request must come within the keep-alive time and
  // the deadline.
  void answered(const SSL* ssl);

 private:
  struct Watched {
    int fd;
    std::chrono::steady_clock::time_point deadline;
  };
  void arm(const SSL* ssl, std::chrono::steady_clock::time_point deadline);
  void run();

  const std::chrono::milliseconds head_, keep_alive_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<const SSL*, Watched> watched_;
  bool stopping_ = false;
  std::thread watcher_;
};

}  // namespace service
