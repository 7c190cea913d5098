#pragma once
// quillmere-service: the development game service and sign-in web site over HTTPS on 127.0.0.1.
#include <chrono>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/result.hpp"
#include "service/sessions.hpp"

namespace service {

struct ServiceOptions {
  int port = -1;  // 0: any free port
  std::filesystem::path data;
  std::filesystem::path cert;         // server certificate chain, PEM
  std::filesystem::path key;          // its private key, PEM
  std::filesystem::path release_key;  // the release key (private or public PEM) manifests must verify with
  Lifetimes lifetimes;
  // Peers (a proxy in front) whose X-Forwarded-For names the client the attempt limits count.
  std::vector<std::string> trusted_proxies;
  // The artifacts are served by another server: start without holding them.
  bool artifacts_elsewhere = false;
  // Each connection holds a worker from its handshake until it closes, also while it is idle
  // between requests (for at most the keep-alive time); past `workers`, connections wait.
  std::size_t workers = 64;
  std::chrono::seconds keep_alive{5};
  // For a whole request head (and a small body), from the handshake or the end of the last
  // answer plus the keep-alive time.
  std::chrono::seconds head_deadline{10};
  bool help = false;  // --help: print the usage, nothing else
};

// --port N --data DIR [--cert PEM --key PEM] [--release-key PEM]
// [--code-lifetime SECONDS] [--ticket-lifetime SECONDS] [--trusted-proxy ADDR]...
// [--artifacts-elsewhere] [--workers N] [--keep-alive SECONDS] [--head-deadline SECONDS]; the
// certificate and keys default to the development ones of this build tree; or --help. A message
// naming the problem when the arguments are wrong.
Result<ServiceOptions, std::string> parse_service_options(std::span<const std::string> args);

inline constexpr const char* service_usage =
    "usage: quillmere-service --port N --data DIR [--cert PEM --key PEM] [--release-key PEM]\n"
    "                         [--code-lifetime SECONDS] [--ticket-lifetime SECONDS]\n"
    "                         [--trusted-proxy ADDR]... [--artifacts-elsewhere]\n"
    "                         [--workers N] [--keep-alive SECONDS] [--head-deadline SECONDS]\n"
    "       quillmere-service --help\n";

// Checks the data folder, serves until SIGINT or SIGTERM, and returns the exit status. Prints
// "listening on 127.0.0.1:<port>" on stdout once it accepts connections; logs to stderr.
int run_service(const ServiceOptions& options);

}  // namespace service
