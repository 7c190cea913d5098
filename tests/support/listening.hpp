#pragma once
// Whether something listens on 127.0.0.1:port, from the kernel's table, without connecting
// (a connection would count as the listener's client).
#include <cstdio>
#include <sstream>
#include <string>

#include "support/files.hpp"

namespace support {

inline bool listening(unsigned port) {
  char local[32];
  std::snprintf(local, sizeof local, "0100007F:%04X", port);
  std::istringstream table(read_all("/proc/net/tcp"));
  std::string line;
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, address, remote, state;
    fields >> slot >> address >> remote >> state;
    if (address == local && state == "0A") return true;
  }
  return false;
}

}  // namespace support
