// The build icon as the application icon, through AppKit's messages.
#include <objc/message.h>
#include <objc/runtime.h>

#include <string>

#include "platform/os/process.hpp"
#include "platform/os/regular_file.hpp"
#include "updates/build_number.hpp"
#include "icon/refresh_icon.hpp"

namespace updates::macos {
namespace {

// The picture's file is a few hundred kilobytes; the cap keeps a hostile one from being read whole.
constexpr std::size_t icon_limit = 16u << 20;

template <typename R, typename... A>
R send(id target, const char* selector, A... args) {
  return reinterpret_cast<R (*)(id, SEL, A...)>(objc_msgSend)(target, sel_registerName(selector), args...);
}

}  // namespace

void refresh_icon() {
  auto executable = os::executable_path();
  if (!executable) return;
  auto contents = executable->parent_path().parent_path();
  if (contents.empty()) return;
  auto bytes = os::read_regular(contents / "Resources" / ("Quillmere-" + std::to_string(launcher_build()) + ".icns"),
                                icon_limit);
  if (!bytes) return;

  id data = send<id>(reinterpret_cast<id>(objc_getClass("NSData")), "dataWithBytes:length:",
                     static_cast<const void*>(bytes->data()), static_cast<unsigned long>(bytes->size()));
  id image = send<id>(send<id>(reinterpret_cast<id>(objc_getClass("NSImage")), "alloc"), "initWithData:", data);
  if (!image) return;
  id application = send<id>(reinterpret_cast<id>(objc_getClass("NSApplication")), "sharedApplication");
  send<void>(application, "setApplicationIconImage:", image);
  send<void>(image, "release");
}

}  // namespace updates::macos
