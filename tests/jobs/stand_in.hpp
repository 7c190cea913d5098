#pragma once
// An HTTPS stand-in for the update service with the development certificate: it serves the
// manifest bytes it is given and the artifacts of a data folder, counts every request, and can
// hold the manifest request until it is let go.
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>

#include "support/loopback_https.hpp"

namespace jobs_test {

class StandIn {
 public:
  StandIn(std::string manifest, std::filesystem::path data);
  ~StandIn();
  StandIn(const StandIn&) = delete;
  StandIn& operator=(const StandIn&) = delete;

  std::string origin() const { return server_.origin(); }
  int requests() const { return requests_; }

  // The manifest request waits until release() once hold() was called.
  void hold();
  void release();
  // True once a held manifest request is waiting.
  bool holding_request() const { return waiting_; }

 private:
  void wait_if_held();

  std::string manifest_;
  std::filesystem::path data_;
  test_support::LoopbackHttps server_;
  std::atomic<int> requests_{0};
  std::atomic<bool> waiting_{false};
  std::mutex mutex_;
  std::condition_variable changed_;
  bool held_ = false;
};

}  // namespace jobs_test
