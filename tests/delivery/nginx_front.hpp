#pragma once
// nginx on loopback in front of a service, as a child of the test: its own prefix, conf, pid,
// logs and temporary folders in a folder of the test's, on a free port, never a daemon.
#include <sys/types.h>

#include <filesystem>
#include <map>
#include <string>

#include "support/temp_dir.hpp"

namespace delivery {

// The shipped configuration (service/deploy/quillmere.conf) with its names filled in for a
// front on 127.0.0.1:`port` before the service on `service_port`, with the development
// certificates, connecting to the service from `proxy_address`.
std::string shipped_conf(int port, int service_port, const std::filesystem::path& data,
                         const std::string& proxy_address);

// A free TCP port on 127.0.0.1 (free when asked).
int free_port();

class NginxFront {
 public:
  // Starts nginx with `server_conf` in its http block and waits until `port` accepts
  // connections; fails the test (throws) when it does not.
  NginxFront(const std::string& server_conf, int port);
  ~NginxFront();
  NginxFront(const NginxFront&) = delete;
  NginxFront& operator=(const NginxFront&) = delete;

  int port() const { return port_; }
  std::string origin() const { return "https://127.0.0.1:" + std::to_string(port_); }
  // One line per answer: "<protocol> <status> <uri> <body bytes> <range asked for or ->".
  std::string access_log() const;
  std::string error_log() const;

 private:
  TempDir dir_{"nginx"};
  pid_t pid_ = -1;
  int port_;
};

}  // namespace delivery
