/*
 * Judges the browser's callback request and yields its code only if the request line and the
 * headers both pass. Both read_callback overloads reduce their input to a source of lines and hand
 * it to callback_from, so a live connection and a buffered request meet the same rules. Each
 * refusal gives the same empty result, without a reason.
 */
#include "browser/callback.hpp"

#include "platform/ascii.hpp"
#include "platform/hex.hpp"

namespace browser {

namespace {

constexpr std::string_view line_start = "GET /callback?code=";
constexpr std::string_view line_end = " HTTP/1.1";
constexpr std::string_view state_key = "&state=";

// Header names are case-insensitive in HTTP, so "HOST" and "host" both match.
bool is_host(std::string_view name) {
  if (name.size() != 4) return false;
  for (std::size_t i = 0; i < 4; ++i) {
    char c = name[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != "host"[i]) return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> callback_code(std::string_view request_line, std::string_view state) {
  // The fixed parts take 19 + 9 = 28 characters; a shorter line would make the length subtraction
  // below wrap.
  if (request_line.size() < line_start.size() + line_end.size()) return std::nullopt;
  if (!request_line.starts_with(line_start) || !request_line.ends_with(line_end)) return std::nullopt;
  std::string_view query =
      request_line.substr(line_start.size(), request_line.size() - line_start.size() - line_end.size());
  std::size_t split = query.find(state_key);
  if (split == std::string_view::npos) return std::nullopt;
  std::string_view code = query.substr(0, split);
  // Everything after the first "&state=" has to equal `state`, so an extra parameter at the end is
  // refused.
  if (query.substr(split + state_key.size()) != state || !hex::is_64_digits(code)) return std::nullopt;
  return std::string(code);
}

namespace {

// `next_line` gives the lines as LineReader::line does.
template <typename NextLine>
std::optional<std::string> callback_from(NextLine next_line, std::string_view state, std::uint16_t port) {
  auto first = next_line();
  if (!first) return std::nullopt;
  auto code = callback_code(*first, state);
  if (!code) return std::nullopt;

  const std::string expected_host = "127.0.0.1:" + std::to_string(port);
  int hosts = 0;
  for (;;) {
    auto header = next_line();
    // Input that ends before the empty line is refused, even if a good Host header was already
    // seen.
    if (!header) return std::nullopt;
    if (header->empty()) break;
    std::size_t colon = header->find(':');
    if (colon == std::string::npos) return std::nullopt;
    std::string_view text(*header);
    // The name is not trimmed, so "Host :" is not counted as a Host header.
    if (!is_host(text.substr(0, colon))) continue;
    // A second Host header could name another origin behind the first: refuse both.
    if (++hosts > 1 || ascii::trim(text.substr(colon + 1)) != expected_host) return std::nullopt;
  }
  // Only a request without a Host header is refused here; the loop has already refused a second
  // one.
  if (hosts != 1) return std::nullopt;
  return code;
}

}  // namespace

std::optional<std::string> read_callback(net::LineReader& reader, std::string_view state, std::uint16_t port) {
  return callback_from([&] { return reader.line(); }, state, port);
}

std::optional<std::string> read_callback(std::string_view request, std::string_view state, std::uint16_t port) {
  auto next_line = [&]() -> std::optional<std::string> {
    auto newline = request.find('\n');
    // A last line without a line feed counts as the end of input, so a request cut mid-line is
    // refused.
    if (newline == std::string_view::npos) return std::nullopt;
    std::string_view line = request.substr(0, newline);
    if (line.ends_with('\r')) line.remove_suffix(1);
    request.remove_prefix(newline + 1);
    return std::string(line);
  };
  return callback_from(next_line, state, port);
}

bool head_complete(std::string_view request) {
  // The second pattern also covers CRLF line ends, since "\r\n\r\n" contains "\n\r\n".
  return request.find("\n\n") != std::string_view::npos || request.find("\n\r\n") != std::string_view::npos;
}

}  // namespace browser
