#pragma once
// Hands a URL to the platform's "open this in the browser" program. macOS's open returns once
// the URL is handed over; xdg-open without a desktop handler runs the browser itself and
// returns only when it closes. So the program is started, not waited for: sign-in listens,
// cancels and times out while it runs, and only a non-zero exit counts against it.
#include <sys/types.h>

#include <optional>
#include <string>

namespace browser {

class BrowserCommand {
 public:
  // Runs `command` with the URL as its only argument (no shell), without waiting for it.
  BrowserCommand(const std::string& command, const std::string& url);
  // A command still running is left to a thread that waits for it, so that no zombie stays.
  ~BrowserCommand();
  BrowserCommand(const BrowserCommand&) = delete;
  BrowserCommand& operator=(const BrowserCommand&) = delete;

  // True when it could not be started, or has exited with a status other than 0.
  bool failed();

 private:
  std::optional<pid_t> running_;
  bool failed_ = false;
};

}  // namespace browser
