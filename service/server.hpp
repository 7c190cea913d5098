#pragma once
// quillmere-service: the development game service and sign-in web site over HTTPS on 127.0.0.1.
#include <chrono>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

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
  bool help = false;  // --help: print the usage, nothing else
};

// --port N --data DIR [--cert PEM --key PEM] [--release-key PEM]
// [--code-lifetime SECONDS] [--ticket-lifetime SECONDS]; the certificate and keys default to the
// development ones of this build tree; or --help. A message naming the problem when the arguments
// are wrong.
Result<ServiceOptions, std::string> parse_service_options(std::span<const std::string> args);

inline constexpr const char* service_usage =
    "usage: quillmere-service --port N --data DIR [--cert PEM --key PEM] [--release-key PEM]\n"
    "                         [--code-lifetime SECONDS] [--ticket-lifetime SECONDS]\n"
    "       quillmere-service --help\n";

// Checks the data folder, serves until SIGINT or SIGTERM, and returns the exit status. Prints
// "listening on 127.0.0.1:<port>" on stdout once it accepts connections; logs to stderr.
int run_service(const ServiceOptions& options);

}  // namespace service
