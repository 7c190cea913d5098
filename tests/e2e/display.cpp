#include "display.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/os/process.hpp"

namespace e2e {

using namespace std::chrono_literals;

namespace {

// Where the mouse rests between clicks: the top-right corner, over nothing that reacts to it.
constexpr int rest_x = 995, rest_y = 5;

std::string title_of(::Display* x, Window w) {
  const Atom net_name = XInternAtom(x, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(x, "UTF8_STRING", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string title;
  if (XGetWindowProperty(x, w, net_name, 0, 1024, False, utf8, &type, &format, &count, &after, &data) == Success &&
      data) {
    title.assign(reinterpret_cast<char*>(data), count);
    XFree(data);
    return title;
  }
  char* name = nullptr;
  if (XFetchName(x, w, &name) && name) {
    title = name;
    XFree(name);
  }
  return title;
}

Window find(::Display* x, Window parent, const std::string& title) {
  XWindowAttributes attributes;
  if (XGetWindowAttributes(x, parent, &attributes) && attributes.map_state == IsViewable &&
      title_of(x, parent) == title)
    return parent;
  Window root = 0, up = 0, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(x, parent, &root, &up, &children, &count)) return 0;
  Window found = 0;
  for (unsigned i = 0; i < count && !found; ++i) found = find(x, children[i], title);
  if (children) XFree(children);
  return found;
}

// Windows come and go while we look at them; a request about one that has gone fails, which
// Xlib's default handler would turn into the end of the test program.
int ignore_errors(::Display*, XErrorEvent*) { return 0; }

int shift_of(unsigned long mask) {
  int shift = 0;
  while (mask && !(mask & 1)) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

}  // namespace

VirtualDisplay::VirtualDisplay() {
  // Xvfb picks a free display number itself and writes it to the pipe.
  int fds[2];
  if (::pipe(fds) != 0) return;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0);
    ::dup2(fds[1], 3);
    for (int fd : {fds[0], fds[1]})
      if (fd != 3) ::close(fd);
    // It reports every display number it finds taken on its way to a free one.
    const int quiet = ::open("/dev/null", O_WRONLY);
    ::dup2(quiet, STDOUT_FILENO);
    ::dup2(quiet, STDERR_FILENO);
    ::execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1280x800x24", "-nolisten", "tcp", "-noreset",
             static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(fds[1]);
  if (pid < 0) {
    ::close(fds[0]);
    return;
  }
  server_ = pid;
  std::string number;
  char c = 0;
  while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  ::close(fds[0]);
  if (number.empty()) return;
  name_ = ":" + number;
  XSetErrorHandler(ignore_errors);
  connection_ = XOpenDisplay(name_.c_str());
  if (!connection_) name_.clear();
  // xdotool finds the server through the environment.
  if (!name_.empty()) ::setenv("DISPLAY", name_.c_str(), 1);
}

VirtualDisplay::~VirtualDisplay() {
  if (connection_) XCloseDisplay(connection_);
  if (server_) {
    ::kill(*server_, SIGTERM);
    int raw = 0;
    ::waitpid(*server_, &raw, 0);
  }
}

unsigned long VirtualDisplay::window(const std::string& title, std::chrono::milliseconds limit) const {
  if (!connection_) return 0;
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    const Window found = find(connection_, DefaultRootWindow(connection_), title);
    if (found || std::chrono::steady_clock::now() >= end) return found;
    std::this_thread::sleep_for(100ms);
  }
}

bool VirtualDisplay::xdotool(const std::vector<std::string>& args) const {
  const auto status = os::run("xdotool", args);
  return status && *status == 0;
}

bool VirtualDisplay::click(unsigned long window, int x, int y) const {
  const std::string id = std::to_string(window);
  if (!xdotool({"windowfocus", "--sync", id, "mousemove", "--window", id, std::to_string(x), std::to_string(y),
                "click", "1"}))
    return false;
  // The press must be seen at its place for a few frames before the mouse moves on. The click
  // may well have closed the window (Play).
  std::this_thread::sleep_for(300ms);
  XWindowAttributes attributes;
  if (XGetWindowAttributes(connection_, window, &attributes))
    (void)xdotool({"mousemove", "--window", id, std::to_string(rest_x), std::to_string(rest_y)});
  return true;
}

bool VirtualDisplay::key(unsigned long window, const std::string& key) const {
  const std::string id = std::to_string(window);
  return xdotool({"windowfocus", "--sync", id, "key", key});
}

std::optional<gfx::Image> VirtualDisplay::capture(unsigned long window) const {
  if (!connection_) return std::nullopt;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(connection_, window, &attributes)) return std::nullopt;
  XImage* shot = XGetImage(connection_, window, 0, 0, static_cast<unsigned>(attributes.width),
                           static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (!shot) return std::nullopt;
  gfx::Image image{attributes.width, attributes.height, {}};
  image.rgba.resize(static_cast<std::size_t>(image.width) * image.height * 4);
  const int r = shift_of(shot->red_mask), g = shift_of(shot->green_mask), b = shift_of(shot->blue_mask);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const unsigned long pixel = XGetPixel(shot, x, y);
      std::uint8_t* out = &image.rgba[(static_cast<std::size_t>(y) * image.width + x) * 4];
      out[0] = static_cast<std::uint8_t>(pixel >> r);
      out[1] = static_cast<std::uint8_t>(pixel >> g);
      out[2] = static_cast<std::uint8_t>(pixel >> b);
      out[3] = 255;
    }
  XDestroyImage(shot);
  return image;
}

}  // namespace e2e
