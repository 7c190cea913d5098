#pragma once
// Checks of the request the sign-in site sends the browser to: the callback line with the
// one-time code and our `state`, and exactly one Host header naming our listener.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/net/listener.hpp"

namespace browser {

// The code of "GET /callback?code=<code>&state=<state> HTTP/1.1" when `state` matches exactly and
// the code is 64 hex digits; nothing otherwise.
std::optional<std::string> callback_code(std::string_view request_line, std::string_view state);

// Reads one request: the callback line, then the headers up to the empty line. The code when
// every check passes; nothing when one fails, a read fails or the input ends too early.
std::optional<std::string> read_callback(net::LineReader& reader, std::string_view state, std::uint16_t port);

// The same for a request read already, as far as it went (at most the reader's limit).
std::optional<std::string> read_callback(std::string_view request, std::string_view state, std::uint16_t port);

// The request holds its head up to the empty line: more bytes cannot change its judgement.
bool head_complete(std::string_view request);

}  // namespace browser
