/*
 * Starts Xvfb on a display number that looks free and stops it with the value. A server counts as
 * up once its socket exists, and the name stays empty until then, which keeps the search going.
 */
#include "virtual_display.hpp"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/os/process.hpp"

namespace test_support {

VirtualDisplay::VirtualDisplay(int first) {
  namespace fs = std::filesystem;
  // With first = 100 and process id 1234 the search starts at 134 (1234 % 50 = 34) and ends at
  // 209.
  for (int n = first + getpid() % 50; n < first + 110 && name_.empty(); ++n) {
    const std::string number = std::to_string(n);
    const fs::path socket = "/tmp/.X11-unix/X" + number;
    if (fs::exists(socket) || fs::exists("/tmp/.X" + number + "-lock")) continue;
    pid_ = os::start("Xvfb", {":" + number, "-screen", "0", "1280x800x24", "-nolisten", "tcp"});
    if (!pid_) continue;
    for (int wait = 0; wait < 200 && !fs::exists(socket); ++wait)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (fs::exists(socket))
      name_ = ":" + number;
    else
      stop();  // it never came up on this number: try the next one
  }
}

VirtualDisplay::~VirtualDisplay() { stop(); }

void VirtualDisplay::stop() {
  if (!pid_) return;
  kill(*pid_, SIGTERM);
  os::wait_exit(*pid_);
  pid_.reset();
}

}  // namespace test_support
