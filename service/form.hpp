#pragma once
// application/x-www-form-urlencoded text, as HTML forms post it and as URL queries carry it.
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace service {

using Form = std::map<std::string, std::string>;

// Decoded name/value pairs ("+" is a space, %XX a byte). Nothing for a malformed escape or a name
// given twice: a field must have exactly one meaning.
std::optional<Form> parse_form(std::string_view text);

// A character that URLs carry as it is (RFC 3986 "unreserved"): ASCII letters, digits and
// "-", ".", "_", "~".
bool unreserved(char c);

// The query of a request target ("/login?a=b" gives "a=b"; no "?" gives "").
std::string_view query_of(std::string_view target);

}  // namespace service
