/*
 * Passes a game ticket between processes as one line of JSON over a file descriptor. send writes
 * what to_json builds and adds the line feed that receive stops at; receive hands the line to
 * parse. Neither side applies username_ok or ticket_ok, so a ticket that was received well can
 * still hold values those two refuse.
 */
#include "quillmere/wire/wire.hpp"

#include <cerrno>
#include <unistd.h>

#include "platform/hex.hpp"
#include "platform/json.hpp"

namespace quillmere::wire {

namespace {

std::unexpected<Error> error(Error::Kind kind, int code = 0) { return std::unexpected(Error{kind, code}); }

// Unlike isalnum, this does not depend on the locale and is defined for negative char values.
bool is_ascii_word_byte(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

std::string to_json(const GameTicket& value) {
  std::string out;
  out.reserve(128);
  out += R"({"username":)";
  out += json::write(json::Value(value.username));
  out += R"(,"ticket":)";
  out += json::write(json::Value(value.ticket));
  out += '}';
  return out;
}

WireResult<GameTicket> parse(std::string_view text) {
  auto document = json::parse(text);
  if (!document) return error(Error::Kind::json);
  auto username = json::string_field(*document, "username");
  auto ticket = json::string_field(*document, "ticket");
  if (!username || !ticket) return error(Error::Kind::json);
  return GameTicket{std::move(*username), std::move(*ticket)};
}

WireResult<void> send(int fd, const GameTicket& value) {
  std::string line = to_json(value);
  line += '\n';
  // write may take only part of the line, so the view shrinks by what went out: of 100 bytes with
  // 60 taken, the next call offers the last 40.
  std::string_view rest = line;
  while (!rest.empty()) {
    ssize_t n = ::write(fd, rest.data(), rest.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return error(Error::Kind::io, errno);
    }
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

WireResult<GameTicket> receive(int fd, std::size_t limit) {
  // One byte per read: a pipe cannot give back what was read beyond the line, and the next
  // reader of this input must find it untouched.
  std::string line;
  line.reserve(limit < 1024 ? limit : 1024);
  while (line.size() < limit && (line.empty() || line.back() != '\n')) {
    char c;
    ssize_t n = ::read(fd, &c, 1);
    if (n < 0) {
      if (errno == EINTR) continue;
      return error(Error::Kind::io, errno);
    }
    if (n == 0) break;
    line += c;
  }
  // The line feed counts toward the limit: with a limit of 10, nine characters and the feed pass,
  // but ten characters without one are refused. A limit of 0 reads nothing and ends here too.
  if (line.empty() || line.back() != '\n') return error(Error::Kind::end_of_input);
  return parse(line);
}

bool username_ok(std::string_view name) {
  if (name.empty() || name.size() > 20) return false;
  for (char c : name)
    if (!is_ascii_word_byte(c)) return false;
  return true;
}

bool ticket_ok(std::string_view ticket) { return hex::is_64_digits(ticket); }

}  // namespace quillmere::wire
