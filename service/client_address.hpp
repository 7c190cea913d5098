#pragma once
// Who made a request, for the attempt limits and the log: the peer, or, when the peer is a
// trusted proxy, the address it forwarded.
#include <span>
#include <string>

#include <httplib.h>

namespace service {

// The client's address: the last X-Forwarded-For entry when the peer is one of `trusted_proxies`
// and that entry is an IP address; the peer's address otherwise.
std::string client_address(const httplib::Request& req, std::span<const std::string> trusted_proxies);

// The part of an address that one client holds: an IPv4 address whole, an IPv6 address by its
// /64 (one home or host is given a whole /64), an IPv4-mapped IPv6 address as its IPv4.
std::string address_key(const std::string& address);

// True for an IPv4 or IPv6 address in its usual text form.
bool ip_address(const std::string& text);

}  // namespace service
