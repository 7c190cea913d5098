#include "browser/open_browser.hpp"

#include <system_error>
#include <thread>

#include "platform/os/process.hpp"

namespace browser {

BrowserCommand::BrowserCommand(const std::string& command, const std::string& url)
    : running_(os::start(command, {url})), failed_(!running_) {}

BrowserCommand::~BrowserCommand() {
  if (!running_ || os::poll_exit(*running_)) return;
  try {
    std::thread([pid = *running_] { os::wait_exit(pid); }).detach();
  } catch (const std::system_error&) {
    // No thread to spare: the finished command stays a zombie until the launcher ends.
  }
}

bool BrowserCommand::failed() {
  if (running_) {
    if (auto status = os::poll_exit(*running_)) {
      running_.reset();
      failed_ = *status != 0;
    }
  }
  return failed_;
}

}  // namespace browser
