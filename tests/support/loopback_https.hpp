#pragma once
// A stand-in HTTPS server for tests: httplib on 127.0.0.1 with a port of its own, the
// development certificate (or one made by the test), serving on its own thread.
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

#include <httplib.h>

#include "dev_paths.hpp"

namespace test_support {

class LoopbackHttps {
 public:
  LoopbackHttps() : server_(dev::server_pem, dev::server_key) { check_valid(); }
  LoopbackHttps(X509* certificate, EVP_PKEY* key) : server_(certificate, key) { check_valid(); }
  ~LoopbackHttps() { stop(); }
  LoopbackHttps(const LoopbackHttps&) = delete;
  LoopbackHttps& operator=(const LoopbackHttps&) = delete;

  // Add the routes before start.
  httplib::Server& routes() { return server_; }

  // Binds a free port and serves; returns once the server runs.
  void start() {
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("the loopback server cannot listen");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  // Ends serving and waits for the thread; an owner whose handlers use its own state calls this
  // first in its destructor.
  void stop() {
    server_.stop();
    if (thread_.joinable()) thread_.join();
  }

  int port() const { return port_; }
  std::string origin() const { return "https://127.0.0.1:" + std::to_string(port_); }

 private:
  void check_valid() const {
    if (!server_.is_valid()) throw std::runtime_error("the loopback server has no usable certificate");
  }

  httplib::SSLServer server_;
  std::thread thread_;
  int port_ = 0;
};

}  // namespace test_support
