// quillmere-service --port N --data DIR [--cert PEM --key PEM] [--release-key PEM] | --help
#include <cstdio>
#include <string>
#include <vector>

#include "service/server.hpp"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  auto options = service::parse_service_options(args);
  if (!options) {
    std::fprintf(stderr, "quillmere-service: %s\n%s", options.error().c_str(), service::service_usage);
    return 2;
  }
  if (options->help) {
    std::fputs(service::service_usage, stdout);
    return 0;
  }
  return service::run_service(*options);
}
