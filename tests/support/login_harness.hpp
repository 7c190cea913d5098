#pragma once
// Runs browser::login on a thread with a "browser" that only records the URL it was given, and
// talks to the listener over raw sockets the way a browser would.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <variant>

#include "browser/login.hpp"
#include "platform/channel.hpp"
#include "support/temp_dir.hpp"

namespace signin_test {

using namespace std::chrono_literals;
using Outcome = Result<quillmere::wire::GameTicket>;

// An executable shell script in `dir` with this body.
inline std::string write_script(const std::filesystem::path& dir, const std::string& name, const std::string& body) {
  auto path = dir / name;
  std::ofstream(path) << "#!/bin/sh\n" << body;
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  return path.string();
}

// A browser command that writes its one argument to dir/url (renamed into place, so a reader
// never sees half of it) and exits 0.
inline std::string recording_browser(const std::filesystem::path& dir) {
  auto url = (dir / "url").string();
  return write_script(dir, "browser", "printf '%s' \"$1\" > '" + url + ".part' && mv '" + url + ".part' '" + url +
                                          "'\n");
}

// A browser command that records its argument as recording_browser does, then keeps running until
// dir/close appears (as xdg-open does while the browser it started stays open) and exits with
// `status`. It also ends once `dir` is gone, so that none outlives its test.
inline std::string staying_browser(const std::filesystem::path& dir, int status) {
  auto url = (dir / "url").string();
  auto close = (dir / "close").string();
  return write_script(dir, "browser", "printf '%s' \"$1\" > '" + url + ".part' && mv '" + url + ".part' '" + url +
                                          "'\nwhile [ -d '" + dir.string() + "' ] && [ ! -e '" + close +
                                          "' ]; do sleep 0.02; done\nexit " + std::to_string(status) + "\n");
}

// The value of `key` in the URL's query.
inline std::string query_value(const std::string& url, const std::string& key) {
  auto q = url.find('?');
  if (q == std::string::npos) return "";
  std::string query = url.substr(q + 1);
  std::size_t at = 0;
  while (at <= query.size()) {
    std::size_t amp = query.find('&', at);
    std::string pair = query.substr(at, amp == std::string::npos ? std::string::npos : amp - at);
    if (pair.starts_with(key + "=")) return pair.substr(key.size() + 1);
    if (amp == std::string::npos) break;
    at = amp + 1;
  }
  return "";
}

class LoginRun {
 public:
  // With `stays_then_exits`, the browser command keeps running until close_browser() and then
  // exits with that status.
  LoginRun(const net::ServiceClient& client, Settings settings, bool create_account = false,
           std::chrono::milliseconds wait = 300s, std::optional<int> stays_then_exits = std::nullopt) {
    settings.browser_command = stays_then_exits ? staying_browser(dir_.path(), *stays_then_exits)
                                                : recording_browser(dir_.path());
    auto [sender, receiver] = channel::make<std::monostate>();
    cancel_.emplace(std::move(sender));
    result_ = std::async(std::launch::async, [client, settings, create_account, wait,
                                              receiver = std::move(receiver)]() mutable {
      return browser::login(client, settings, create_account, receiver, wait);
    });
    auto file = dir_.path() / "url";
    for (int i = 0; i < 1000 && !std::filesystem::exists(file); ++i) {
      if (result_.wait_for(0s) == std::future_status::ready) return;
      std::this_thread::sleep_for(5ms);
    }
    std::ifstream(file) >> url;
    port = static_cast<std::uint16_t>(std::atoi(query_value(url, "port").c_str()));
    state = query_value(url, "state");
  }
  ~LoginRun() {
    // Never leave a login behind: cancel it, then wait.
    if (cancel_) cancel_->send({});
    close_browser();
    if (result_.valid()) result_.wait();
  }

  void cancel() { cancel_->send({}); }
  void close_browser() { std::ofstream(dir_.path() / "close").flush(); }
  void drop_cancel() { cancel_.reset(); }
  bool finished_within(std::chrono::milliseconds limit) { return result_.wait_for(limit) == std::future_status::ready; }
  Outcome result() { return result_.get(); }

  std::string url;
  std::uint16_t port = 0;
  std::string state;

 private:
  TempDir dir_;
  std::optional<channel::Sender<std::monostate>> cancel_;
  std::future<Outcome> result_;
};

// A connected socket to 127.0.0.1:port; -1 when refused.
inline int connect_to(std::uint16_t port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  timeval limit{10, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  return fd;
}

// Everything the listener sends until it closes the connection.
inline std::string read_to_end(int fd) {
  std::string out;
  char buffer[4096];
  for (;;) {
    ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
  }
  return out;
}

// Sends `request` and returns the whole answer ("" when the port refuses connections).
inline std::string round_trip(std::uint16_t port, const std::string& request) {
  int fd = connect_to(port);
  if (fd < 0) return "";
  ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  std::string answer = read_to_end(fd);
  ::close(fd);
  return answer;
}

inline std::string callback_line(const std::string& code, const std::string& state) {
  return "GET /callback?code=" + code + "&state=" + state + " HTTP/1.1\r\n";
}

// A request as a browser sends it after the site's redirect.
inline std::string callback_request(const std::string& code, const std::string& state, std::uint16_t port) {
  return callback_line(code, state) + "Host: 127.0.0.1:" + std::to_string(port) +
         "\r\nUser-Agent: test\r\nAccept: text/html\r\n\r\n";
}

inline std::string status_line(const std::string& answer) { return answer.substr(0, answer.find("\r\n")); }

}  // namespace signin_test
