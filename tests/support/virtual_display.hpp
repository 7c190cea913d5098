#pragma once
// An X server of our own (Xvfb, 1280 x 800) for tests that open real windows, stopped with the
// value.
#include <sys/types.h>

#include <optional>
#include <string>

namespace test_support {

class VirtualDisplay {
 public:
  // Tries display numbers from `first` plus a share of the process id (so that test programs
  // running side by side rarely reach for the same one) up to `first` + 109, each for up to
  // 10 s, skipping those that are taken.
  explicit VirtualDisplay(int first);
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  // ":N", or empty when no server came up.
  const std::string& name() const { return name_; }

 private:
  void stop();
  std::optional<pid_t> pid_;
  std::string name_;
};

}  // namespace test_support
