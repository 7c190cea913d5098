// The request a browser (or anything else on this machine) sends to the sign-in listener: the
// callback line with the code and our state, then the headers with exactly one Host.
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "browser/callback.hpp"
#include "browser/respond.hpp"
#include "fuzz_support.hpp"
#include "platform/net/listener.hpp"

namespace {
// Fixed, so that the seeds can carry them.
constexpr std::string_view state = "5f3c9a0e8d7b6a5f4e3d2c1b0a9f8e7d6c5b4a3f2e1d0c9b8a7f6e5d4c3b2a19";
constexpr std::uint16_t port = 49152;
constexpr std::size_t request_limit = 8192;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  int pair[2];
  fuzz::require(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) == 0, "socketpair");
  // The browser's side: everything at once, then the end of its sending. What does not fit the
  // socket buffer is dropped; the listener never reads more than 8,192 bytes anyway.
  ::fcntl(pair[1], F_SETFL, O_NONBLOCK);
  (void)!::write(pair[1], data, size);
  ::shutdown(pair[1], SHUT_WR);

  net::Connection connection(pair[0]);
  fuzz::require(connection.set_time_limits(std::chrono::seconds(2), std::chrono::seconds(2)), "time limits");
  net::LineReader reader(connection, request_limit);
  auto code = browser::read_callback(reader, state, port);
  if (code) {
    const std::string line = "GET /callback?code=" + *code + "&state=" + std::string(state) + " HTTP/1.1";
    std::string_view input = fuzz::text_of(data, size);
    fuzz::require(code->size() == 64, "a code of 64 characters");
    fuzz::require(input.starts_with(line), "the code comes from the request line");
    browser::respond(connection, browser::status_ok, "ok");
  } else {
    browser::respond(connection, browser::status_bad_request, "Invalid sign-in request.");
  }
  connection.close();
  ::close(pair[1]);
  return 0;
}
