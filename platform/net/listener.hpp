#pragma once
// Loopback TCP for the browser sign-in: a listener on 127.0.0.1 with a port the system picks,
// accepted without blocking; connections used in blocking mode with read and write time limits;
// a line reader with one buffer and a limit on the total bytes read.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.hpp"

namespace net {

// One accepted TCP connection. Owns its socket; closing happens on destruction at the latest.
class Connection {
 public:
  explicit Connection(int fd) : fd_(fd) {}
  Connection(Connection&& other) noexcept;
  Connection& operator=(Connection&& other) noexcept;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection();

  // Blocking mode with per-call limits on each read and each write; false when any setting fails.
  bool set_time_limits(std::chrono::milliseconds read, std::chrono::milliseconds write);
  // From now on every read also ends, unfinished, once `deadline` has passed: a limit on the
  // whole of what is read, however slowly the peer sends it.
  void set_read_deadline(std::chrono::steady_clock::time_point deadline) { deadline_ = deadline; }
  // Bytes read into `out`, 0 at the end of the stream; nothing on an error or an expired limit.
  std::optional<std::size_t> read(std::span<char> out);
  // Writes every byte; false on an error, an expired limit or a peer that went away.
  bool write_all(std::string_view bytes);
  // Discards what the peer already sent (so our answer is not cut off by a reset), then closes.
  void close();

  // Which of `connections` can be read without waiting (input, its end or an error), waiting up
  // to `limit` for the first of them; all false when none is by then.
  friend std::vector<bool> readable(std::span<Connection* const> connections, std::chrono::milliseconds limit);

 private:
  // Waits until the socket is readable or the deadline has passed; false in the second case.
  bool readable_before_deadline();

  int fd_ = -1;
  std::optional<std::chrono::steady_clock::time_point> deadline_;
};

std::vector<bool> readable(std::span<Connection* const> connections, std::chrono::milliseconds limit);

// Listener bound to 127.0.0.1. Closing it refuses every later connection attempt.
class Listener {
 public:
  // Bound to 127.0.0.1 on an ephemeral port and listening; nothing when that fails.
  static std::optional<Listener> bind_loopback();

  Listener(Listener&& other) noexcept;
  Listener& operator=(Listener&& other) noexcept;
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;
  ~Listener();

  bool set_nonblocking();
  std::optional<std::uint16_t> port() const;

  enum class AcceptError {
    pending,  // no connection waiting (or one that vanished before it could be taken)
    failed,   // the listener itself is broken
  };
  // The next waiting connection, in blocking mode.
  Result<Connection, AcceptError> accept();
  void close();

 private:
  explicit Listener(int fd) : fd_(fd) {}
  int fd_ = -1;
};

// Reads "\n"-terminated lines through one buffer, never more than `limit` bytes in total.
class LineReader {
 public:
  LineReader(Connection& connection, std::size_t limit);

  // The next line without its "\n" and without one "\r" just before it. Nothing when a read
  // fails or the input ends (or reaches the limit) before the "\n".
  std::optional<std::string> line();

 private:
  bool fill();

  Connection& connection_;
  std::vector<char> buffer_;
  std::size_t start_ = 0;
  std::size_t end_ = 0;
  std::size_t remaining_;  // bytes the limit still allows us to read
};

}  // namespace net
