#include "service/client_address.hpp"

#include <arpa/inet.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <iterator>

namespace service {
namespace {

std::string trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return std::string(text.substr(first, last - first + 1));
}

}  // namespace

bool ip_address(const std::string& text) {
  std::array<unsigned char, 16> bytes{};
  return inet_pton(AF_INET, text.c_str(), bytes.data()) == 1 || inet_pton(AF_INET6, text.c_str(), bytes.data()) == 1;
}

std::string client_address(const httplib::Request& req, std::span<const std::string> trusted_proxies) {
  if (std::find(trusted_proxies.begin(), trusted_proxies.end(), req.remote_addr) == trusted_proxies.end())
    return req.remote_addr;
  // Several headers read as one list; the proxy's own entry is the last. Read from the header
  // map itself (inline), not through the library's compiled accessors, so that the unit tests
  // also link where the library is not the C++ library's own build (the libc++ stage).
  const auto [first, end] = req.headers.equal_range("X-Forwarded-For");
  if (first == end) return req.remote_addr;
  const std::string& list = std::prev(end)->second;
  const auto comma = list.rfind(',');
  std::string last = trimmed(comma == std::string::npos ? std::string_view(list) : std::string_view(list).substr(comma + 1));
  return ip_address(last) ? last : req.remote_addr;
}

std::string address_key(const std::string& address) {
  std::array<unsigned char, 16> v6{};
  if (address.find(':') == std::string::npos || inet_pton(AF_INET6, address.c_str(), v6.data()) != 1) return address;
  static constexpr std::array<unsigned char, 12> mapped{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
  if (std::equal(mapped.begin(), mapped.end(), v6.begin())) {
    char text[INET_ADDRSTRLEN];
    return inet_ntop(AF_INET, v6.data() + 12, text, sizeof text) ? std::string(text) : address;
  }
  std::fill(v6.begin() + 8, v6.end(), 0);
  char text[INET6_ADDRSTRLEN];
  return inet_ntop(AF_INET6, v6.data(), text, sizeof text) ? std::string(text) + "/64" : address;
}

}  // namespace service
