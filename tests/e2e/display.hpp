#pragma once
// A private X server (Xvfb) for one test, the launcher's window on it, and the player's hands:
// clicks and keys through xdotool, pictures of the window read back from the server.
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/gfx/image.hpp"

struct _XDisplay;  // Xlib's connection

namespace e2e {

class VirtualDisplay {
 public:
  VirtualDisplay();  // starts Xvfb on a free display number; name() is empty when it could not
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  const std::string& name() const { return name_; }

  // The id of the mapped window with exactly this title, waiting up to `limit`; 0 when none.
  unsigned long window(const std::string& title, std::chrono::milliseconds limit) const;
  // Whether such a window is mapped right now.
  bool shows(const std::string& title) const { return window(title, std::chrono::milliseconds(0)) != 0; }

  // Focuses the window and clicks at (x, y) of its own pixels; then the mouse rests in the
  // window's top-right corner, so that no hover changes what the pictures show.
  bool click(unsigned long window, int x, int y) const;
  bool key(unsigned long window, const std::string& key) const;
  // The window's pixels as the server holds them.
  std::optional<gfx::Image> capture(unsigned long window) const;

 private:
  bool xdotool(const std::vector<std::string>& args) const;

  std::optional<pid_t> server_;
  std::string name_;
  ::_XDisplay* connection_ = nullptr;
};

}  // namespace e2e
