#pragma once
// The game ticket and its line format between processes: one compact JSON object and "\n".
// The launcher hands it to the game and to a new launcher over a pipe; the game reads it back.
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/result.hpp"

namespace quillmere::wire {

struct GameTicket {
  std::string username;
  std::string ticket;
  bool operator==(const GameTicket&) const = default;
};

struct Error {
  enum class Kind {
    io,            // the reader or writer failed; `code` is its errno
    end_of_input,  // no "\n" within the limit, or the input ended first
    json,          // the line is not a valid GameTicket record
  };
  Kind kind;
  int code = 0;
};

template <typename T>
using WireResult = Result<T, Error>;

// {"username":"…","ticket":"…"}, standard JSON string escaping, no line feed.
std::string to_json(const GameTicket& value);

// One JSON value (white space around it allowed) read as a GameTicket: both keys required and
// strings, in any order, other keys ignored, no key twice.
WireResult<GameTicket> parse(std::string_view text);

// Writes to_json(value) + "\n" in full. A closed reader gives an Io error (EPIPE) provided the
// process ignores SIGPIPE.
WireResult<void> send(int fd, const GameTicket& value);

// Reads up to and including the first "\n", at most `limit` bytes, and never a byte past that
// line: whatever follows stays unread in `fd`.
WireResult<GameTicket> receive(int fd, std::size_t limit);

// 1 to 20 bytes, each an ASCII letter, digit or "_".
bool username_ok(std::string_view name);

// Exactly 64 hexadecimal digits, either case: the only tickets the launcher accepts.
bool ticket_ok(std::string_view ticket);

}  // namespace quillmere::wire
