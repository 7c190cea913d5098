#pragma once
// The small HTML page the browser gets from the loopback listener.
#include <string>
#include <string_view>

#include "platform/net/listener.hpp"

namespace browser {

inline constexpr std::string_view status_ok = "200 OK";
inline constexpr std::string_view status_bad_request = "400 Bad Request";

// The whole answer: status line, headers and page; the body ends where the connection closes.
std::string response(std::string_view status, std::string_view message);

// Writes response(status, message) in one piece; a browser that went away is no error of ours.
void respond(net::Connection& connection, std::string_view status, std::string_view message);

}  // namespace browser
