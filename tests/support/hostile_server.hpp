#pragma once
// A loopback HTTPS server that misbehaves on purpose: every connection gets its own thread and a
// behaviour that sees the request and may answer slowly, endlessly, partly, wrongly or not at
// all. The raw-TLS server of the client and hostile tests alike.
#include <openssl/ssl.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/loopback.hpp"  // certificates made on the spot

namespace hostile {

// A listening socket on 127.0.0.1 at a free port (written to `port`).
int loopback_listener(int& port);

struct Request {
  std::string method;
  std::string path;
  std::string head;  // request line and headers
};

// One accepted connection, as the behaviour sees it.
class Peer {
 public:
  Peer(SSL* ssl, int fd, const std::atomic<bool>& stopping, std::atomic<std::size_t>& sent)
      : ssl_(ssl), fd_(fd), stopping_(stopping), sent_(sent) {}
  const Request& request() const { return request_; }
  // Writes everything; false once the client has gone or the server is stopping.
  bool send(std::string_view bytes);
  // Waits, but not past the server's end; false when the server stops first.
  bool pause(std::chrono::milliseconds time) const;
  // Waits until the client closes the connection, at most `limit` and not past the server's
  // end; true when the client closed it.
  bool wait_for_close(std::chrono::milliseconds limit) const;
  // Ends the connection with a reset instead of a clean close.
  void reset();
  bool stopping() const { return stopping_; }

 private:
  friend class Server;
  bool read_request();

  SSL* ssl_;
  int fd_;
  const std::atomic<bool>& stopping_;
  std::atomic<std::size_t>& sent_;
  Request request_;
  bool reset_ = false;
};

class Server {
 public:
  using Behaviour = std::function<void(Peer&)>;
  // TLS with `credentials` (the development server certificate unless told otherwise).
  explicit Server(Behaviour behaviour, const test_updates::Credentials& credentials = test_updates::dev_server());
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  std::string origin() const { return "https://127.0.0.1:" + std::to_string(port_); }
  int connections() const { return connections_; }
  std::size_t bytes_sent() const { return sent_; }
  // The paths asked for, in order.
  std::vector<std::string> paths();

 private:
  void serve();
  void handle(int fd);

  Behaviour behaviour_;
  SSL_CTX* ctx_ = nullptr;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> connections_{0};
  std::atomic<std::size_t> sent_{0};
  std::mutex mutex_;
  std::vector<std::thread> handlers_;
  std::vector<std::string> paths_;
  std::thread thread_;
};

// A whole HTTP/1.1 answer that closes the connection after it.
std::string answer(int status, std::string_view body, std::string_view headers = {});
// Only the head of an answer announcing `length` body bytes.
std::string head(int status, std::size_t length);

}  // namespace hostile
