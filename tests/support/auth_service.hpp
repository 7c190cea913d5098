/*
 * Plays the service for sign-in tests, with one handler for every GET and POST path. A test sets
 * an answer, points a client at settings(), and afterwards reads what arrived through seen(). The
 * handler runs on the server's side while the test goes on, so the answer and the record share one
 * mutex.
 */
#pragma once
// A loopback HTTPS stand-in for the service's ticket calls (development certificate): answers
// set by the test, and a record of what the launcher sent.
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "dev_paths.hpp"
#include "platform/net/http.hpp"
#include "platform/settings.hpp"
#include "support/loopback_https.hpp"

namespace signin_test {

// A file that cannot be opened gives an empty string, not an error.
inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Settings trusting only the development CA, with both origins on this loopback port.
inline Settings settings_for(int port) {
  Settings settings;
  settings.service_origin = "https://127.0.0.1:" + std::to_string(port);
  settings.signin_origin = settings.service_origin;
  settings.trust_root = read_file(dev::ca_pem);
  return settings;
}

inline net::ServiceClient client_for(const Settings& settings) {
  auto client = net::ServiceClient::create(settings);
  if (!client) throw std::runtime_error("no client");
  return *client;
}

struct Answer {
  using Headers = std::vector<std::pair<std::string, std::string>>;
  // The constructor is implicit, so a bare status such as 503 can be passed where an Answer is
  // wanted.
  Answer(int status = 200, std::string body = "", Headers headers = {})
      : status(status), body(std::move(body)), headers(std::move(headers)) {}
  int status;
  std::string body;
  Headers headers;
};

// A header that the request did not carry is recorded as an empty string.
struct Seen {
  std::string method, path, body, content_type, authorization;
};

class AuthService {
 public:
  AuthService() {
    auto handle = [this](const httplib::Request& request, httplib::Response& response) {
      std::lock_guard lock(mutex_);
      seen_.push_back({request.method, request.path, request.body, request.get_header_value("Content-Type"),
                       request.get_header_value("Authorization")});
      response.status = answer_.status;
      for (auto& [k, v] : answer_.headers) response.set_header(k, v);
      response.set_content(answer_.body, "application/json");
    };
    // The routes are in place before start(), so the first request already finds them.
    server_.routes().Post(".*", handle);
    server_.routes().Get(".*", handle);
    server_.start();
  }
  // Members are destroyed in reverse order, so server_ would outlive the mutex, answer and record
  // that its handler uses; it is stopped first.
  ~AuthService() { server_.stop(); }

  // The answer is not used up by a request: it serves each one until it is replaced.
  void answer(Answer answer) {
    std::lock_guard lock(mutex_);
    answer_ = std::move(answer);
  }
  // Returns a copy made under the lock, so the test can walk it while requests still arrive.
  std::vector<Seen> seen() {
    std::lock_guard lock(mutex_);
    return seen_;
  }
  Settings settings() const { return settings_for(server_.port()); }

 private:
  test_support::LoopbackHttps server_;
  std::mutex mutex_;
  Answer answer_;
  std::vector<Seen> seen_;
};

// A ticket answer as the service writes it.
inline std::string ticket_json(const std::string& username, const std::string& ticket) {
  return "{\"username\":\"" + username + "\",\"ticket\":\"" + ticket + "\"}";
}

}  // namespace signin_test
