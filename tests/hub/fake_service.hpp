#pragma once
// A loopback HTTPS stand-in for the game service's /status and /news, with the development
// certificate, answers that tests change while it runs, and a count of requests.
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "dev_paths.hpp"
#include "platform/settings.hpp"
#include "support/loopback_https.hpp"
#include "text_file.hpp"

namespace hub_test {

struct Answer {
  int status = 200;
  std::string body;
  std::chrono::milliseconds delay{0};
};

// Settings whose only trust anchor is the development CA, for a service on this port.
inline Settings settings_for(int port) {
  Settings settings;
  settings.service_origin = "https://127.0.0.1:" + std::to_string(port);
  settings.trust_root = read_text(dev::ca_pem);
  return settings;
}

class FakeService {
 public:
  FakeService() {
    for (const char* path : {"/status", "/news"}) {
      server_.routes().Get(path, [this, path](const httplib::Request&, httplib::Response& response) {
        Answer answer;
        {
          std::lock_guard lock(mutex_);
          ++requests_;
          ++by_path_[path];
          answer = answers_[path];
        }
        std::this_thread::sleep_for(answer.delay);
        response.status = answer.status;
        response.set_content(answer.body, "application/json");
      });
    }
    server_.start();
  }
  ~FakeService() { server_.stop(); }

  void answer(const std::string& path, Answer answer) {
    std::lock_guard lock(mutex_);
    answers_[path] = std::move(answer);
  }
  int requests() {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  int requests(const std::string& path) {
    std::lock_guard lock(mutex_);
    return by_path_[path];
  }
  Settings settings() const { return settings_for(server_.port()); }

 private:
  test_support::LoopbackHttps server_;
  std::mutex mutex_;
  std::map<std::string, Answer> answers_;
  std::map<std::string, int> by_path_;
  int requests_ = 0;
};

}  // namespace hub_test
