/*
 * The routes are registered before the server starts, and httplib then runs the handlers on its
 * own threads while the test thread calls hold() and release(). mutex_ guards held_, and the
 * values the test polls are atomics.
 */
#include "stand_in.hpp"

#include "support/temp_dir.hpp"

namespace jobs_test {

StandIn::StandIn(std::string manifest, std::filesystem::path data)
    : manifest_(std::move(manifest)), data_(std::move(data)) {
  // Unhandled passes the request on to the routes, so requests that end in 404 are counted too.
  server_.routes().set_pre_routing_handler([this](const httplib::Request&, httplib::Response&) {
    ++requests_;
    return httplib::Server::HandlerResponse::Unhandled;
  });
  server_.routes().Get(R"(/releases/macos-arm64\.json)", [this](const httplib::Request&, httplib::Response& res) {
    wait_if_held();
    res.set_content(manifest_, "application/json");
  });
  server_.routes().Get(R"(/releases/([0-9a-f]{64})\.bin)", [this](const httplib::Request& req, httplib::Response& res) {
    auto file = data_ / "artifacts" / req.matches[1].str();
    if (!std::filesystem::is_regular_file(file)) {
      res.status = 404;
      return;
    }
    res.set_content(read_text(file), "application/octet-stream");
  });
  server_.start();
}

StandIn::~StandIn() {
  // A manifest handler may still be blocked in wait_if_held(); without this, stopping the server
  // could wait on it.
  release();
  server_.stop();
}

void StandIn::hold() {
  std::lock_guard lock(mutex_);
  held_ = true;
}

void StandIn::release() {
  {
    std::lock_guard lock(mutex_);
    held_ = false;
  }
  changed_.notify_all();
}

void StandIn::wait_if_held() {
  std::unique_lock lock(mutex_);
  waiting_ = held_;
  changed_.wait(lock, [this] { return !held_; });
  waiting_ = false;
}

}  // namespace jobs_test
