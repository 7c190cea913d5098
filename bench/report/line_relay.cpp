#include "line_relay.hpp"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;

// One direction of the line: a virtual clock of when it is free again. Zero burst: bytes leave
// at the rate, in the order they asked for the line.
class Bucket {
 public:
  explicit Bucket(double bytes_per_second) : bytes_per_second_(bytes_per_second) {}

  // When `n` bytes asked for now have left.
  Clock::time_point take(std::size_t n) {
    std::lock_guard lock(mutex_);
    const auto now = Clock::now();
    free_at_ = std::max(free_at_, now) +
               std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(n / bytes_per_second_));
    return free_at_;
  }

 private:
  const double bytes_per_second_;
  std::mutex mutex_;
  Clock::time_point free_at_{};
};

struct Piece {
  Clock::time_point due;
  std::vector<char> bytes;  // empty: the sender closed its side
};

// Bytes of one direction of one connection on their way.
class Queue {
 public:
  void push(Piece piece) {
    {
      std::lock_guard lock(mutex_);
      pieces_.push_back(std::move(piece));
    }
    ready_.notify_one();
  }
  Piece pop() {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [&] { return !pieces_.empty(); });
    Piece piece = std::move(pieces_.front());
    pieces_.pop_front();
    return piece;
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Piece> pieces_;
};

bool send_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Pieces small enough that parallel connections take turns on the line.
constexpr std::size_t piece_size = 16 << 10;

// from -> to: read as it comes, hand on one delay later at the line's pace.
void pump(int from, int to, std::chrono::milliseconds delay, const std::shared_ptr<Bucket>& bucket) {
  auto queue = std::make_shared<Queue>();
  std::thread writer([queue, to, bucket] {
    for (bool open = true;;) {
      Piece piece = queue->pop();
      if (piece.bytes.empty()) {
        ::shutdown(to, SHUT_WR);
        return;
      }
      std::this_thread::sleep_until(piece.due);
      std::this_thread::sleep_until(bucket->take(piece.bytes.size()));
      if (open && !send_all(to, piece.bytes.data(), piece.bytes.size())) open = false;
    }
  });
  std::vector<char> buffer(piece_size);
  for (;;) {
    ssize_t n = ::recv(from, buffer.data(), buffer.size(), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    queue->push({Clock::now() + delay, {buffer.begin(), buffer.begin() + n}});
  }
  queue->push({Clock::now() + delay, {}});
  writer.join();
}

int connect_to(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    if (fd >= 0) ::close(fd);
    return -1;
  }
  return fd;
}

void no_delay(int fd) {
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

}  // namespace

struct LineRelay::State {
  int listener = -1;
  int target = 0;
  Line line;
  std::shared_ptr<Bucket> down, up;
  std::thread acceptor;
};

std::unique_ptr<LineRelay> LineRelay::start(int target, const Line& line) {
  auto state = std::make_shared<State>();
  state->target = target;
  state->line = line;
  state->down = std::make_shared<Bucket>(line.bits_per_second / 8);
  state->up = std::make_shared<Bucket>(line.bits_per_second / 8);
  state->listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof addr;
  if (state->listener < 0 || ::bind(state->listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(state->listener, 64) != 0 ||
      ::getsockname(state->listener, reinterpret_cast<sockaddr*>(&addr), &length) != 0) {
    if (state->listener >= 0) ::close(state->listener);
    return nullptr;
  }
  std::unique_ptr<LineRelay> relay(new LineRelay);
  relay->port_ = ntohs(addr.sin_port);
  relay->state_ = state;
  state->acceptor = std::thread([s = state.get(), down = state->down, up = state->up, target,
                                 delay = line.one_way] {
    for (;;) {
      int client = ::accept4(s->listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) {
        if (errno == EINTR || errno == ECONNABORTED) continue;
        return;  // the listener was shut
      }
      // The TCP handshake costs a round trip on a real line before the first byte (the TLS
      // hello) can even leave; here the connect to the relay completes at once, so its bytes
      // are held for that round trip first.
      std::thread([client, target, delay, down, up] {
        std::this_thread::sleep_for(2 * delay);
        int server = connect_to(target);
        if (server < 0) {
          ::close(client);
          return;
        }
        no_delay(client);
        no_delay(server);
        std::thread upward([client, server, delay, up] { pump(client, server, delay, up); });
        pump(server, client, delay, down);
        upward.join();
        ::close(client);
        ::close(server);
      }).detach();
    }
  });
  return relay;
}

LineRelay::~LineRelay() {
  ::shutdown(state_->listener, SHUT_RDWR);
  state_->acceptor.join();
  ::close(state_->listener);
}

}  // namespace bench
