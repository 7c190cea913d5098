#pragma once
// A modelled home line between the launcher and the service: a TCP relay on loopback that hands
// every byte on one one-way delay after it arrived and paces each direction, all connections
// together, through one token bucket at the line's rate (so parallel connections share the
// line as they would at home, and a round trip costs twice the delay).
#include <chrono>
#include <cstdint>
#include <memory>

namespace bench {

struct Line {
  std::chrono::milliseconds one_way{25};
  double bits_per_second = 50e6;
};

class LineRelay {
 public:
  // Listens on a free loopback port and relays each connection to 127.0.0.1:target.
  static std::unique_ptr<LineRelay> start(int target, const Line& line);
  ~LineRelay();
  int port() const { return port_; }

 private:
  LineRelay() = default;
  struct State;
  std::shared_ptr<State> state_;
  int port_ = 0;
};

}  // namespace bench
