#pragma once
// A small libcurl client for the tests: HTTPS to 127.0.0.1 trusting only the development CA,
// redirects never followed.
#include <map>
#include <optional>
#include <string>
#include <vector>

struct Reply {
  long status = 0;  // 0: no response at all
  std::map<std::string, std::string> headers;  // lower-case names
  std::string body;
  std::string header(const std::string& name) const {
    auto found = headers.find(name);
    return found == headers.end() ? std::string() : found->second;
  }
};

// `body` makes it a POST (an empty body is sent with Content-Length: 0).
Reply https(const std::string& url, const std::vector<std::string>& headers = {},
            const std::optional<std::string>& body = std::nullopt);
// The same from the loopback address `source` (127.0.0.3, ...), as another client machine.
Reply https_from(const std::string& source, const std::string& url, const std::vector<std::string>& headers = {},
                 const std::optional<std::string>& body = std::nullopt);
