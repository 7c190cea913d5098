#pragma once
// Hands a URL to the platform's "open this in the browser" program.
#include <string>
#include <string_view>

namespace browser {

// Runs `command` with the URL as its only argument (no shell) and waits for it; true when it
// started and exited with status 0.
bool open_browser(const std::string& command, const std::string& url);

}  // namespace browser
