#include "stand_in.hpp"

#include <stdexcept>

#include "dev_paths.hpp"
#include "temp_dir.hpp"

namespace jobs_test {

StandIn::StandIn(std::string manifest, std::filesystem::path data)
    : manifest_(std::move(manifest)),
      data_(std::move(data)),
      server_(std::make_unique<httplib::SSLServer>(dev::server_pem, dev::server_key)) {
  server_->set_pre_routing_handler([this](const httplib::Request&, httplib::Response&) {
    ++requests_;
    return httplib::Server::HandlerResponse::Unhandled;
  });
  server_->Get(R"(/releases/macos-arm64\.json)", [this](const httplib::Request&, httplib::Response& res) {
    wait_if_held();
    res.set_content(manifest_, "application/json");
  });
  server_->Get(R"(/releases/([0-9a-f]{64})\.bin)", [this](const httplib::Request& req, httplib::Response& res) {
    auto file = data_ / "artifacts" / req.matches[1].str();
    if (!std::filesystem::is_regular_file(file)) {
      res.status = 404;
      return;
    }
    res.set_content(read_text(file), "application/octet-stream");
  });
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("the stand-in cannot listen");
  // Bound and listening already: connections queue until the thread accepts them.
  thread_ = std::thread([this] { server_->listen_after_bind(); });
}

StandIn::~StandIn() {
  release();
  server_->stop();
  thread_.join();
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
