/*
 * Splits form text at each "&" and at the first "=" of a pair, and only then decodes name and
 * value, so an escaped %26 or %3D stays data and does not separate. One bad pair rejects the whole
 * text. query_of cuts the query out of a request target still encoded, as parse_form expects it.
 */
#include "service/form.hpp"

#include "platform/hex.hpp"

namespace service {
namespace {

std::optional<std::string> decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%') {
      // Both digits must be present: "%4" at the end is refused, while "%41" gives 4 * 16 + 1 =
      // 65, an "A".
      if (i + 2 >= text.size()) return std::nullopt;
      int hi = hex::value(text[i + 1]), lo = hex::value(text[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      out += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

bool unreserved(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         c == '.' || c == '~';
}

std::optional<Form> parse_form(std::string_view text) {
  Form form;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t amp = text.find('&', start);
    if (amp == std::string_view::npos) amp = text.size();
    std::string_view pair = text.substr(start, amp - start);
    start = amp + 1;
    // Stray separators are harmless: "a=1&&b=2" gives two fields.
    if (pair.empty()) continue;
    std::size_t eq = pair.find('=');
    // Without "=", eq is npos, so the whole pair is the name and the value is empty.
    auto name = decode(pair.substr(0, eq));
    auto value = decode(eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1));
    if (!name || !value || !form.emplace(std::move(*name), std::move(*value)).second) return std::nullopt;
  }
  return form;
}

std::string_view query_of(std::string_view target) {
  std::size_t q = target.find('?');
  return q == std::string_view::npos ? std::string_view() : target.substr(q + 1);
}

}  // namespace service
