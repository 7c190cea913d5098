#pragma once
// A TCP relay on loopback between the launcher and a server, as a line that drops connections:
// every connection is cut (both ways closed) once `cut` bytes went from the server to the
// launcher on it (0: never). It counts those bytes, TLS and all, as the launcher's line would.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace hostile {

class Relay {
 public:
  Relay(int target_port, std::uint64_t cut);
  ~Relay();
  Relay(const Relay&) = delete;
  Relay& operator=(const Relay&) = delete;

  std::string origin() const { return "https://127.0.0.1:" + std::to_string(port_); }
  std::uint64_t received() const { return down_; }  // server to launcher, all connections
  int connections() const { return connections_; }

 private:
  void serve();
  void pump(int client);

  int target_port_;
  std::uint64_t cut_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<std::uint64_t> down_{0};
  std::atomic<int> connections_{0};
  std::mutex mutex_;
  std::vector<std::thread> pumps_;
  std::thread thread_;
};

}  // namespace hostile
