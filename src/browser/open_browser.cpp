#include "browser/open_browser.hpp"

#include "platform/os/process.hpp"

namespace browser {

bool open_browser(const std::string& command, const std::string& url) {
  auto status = os::run(command, {url});
  return status && *status == 0;
}

}  // namespace browser
