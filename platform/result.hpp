#pragma once
// Operations return their value or an error, never a formatted one. The platform layer and the
// wire format return small error kinds of their own; the launcher's modules return its
// player-facing texts and turn a kind into a text once, where they call the layer below.
#include <expected>
#include <utility>

// A class rather than an alias, so that dropping one is a compiler warning.
template <typename T, typename E = const char*>
class [[nodiscard]] Result : public std::expected<T, E> {
 public:
  using std::expected<T, E>::expected;
};

// The error side of a Result, for `return fail(texts::X);` or `return fail(Error::X);`.
template <typename E>
std::unexpected<E> fail(E error) {
  return std::unexpected<E>(std::move(error));
}

// Returns the error of a failed Result from the enclosing function, whose errors are the same
// kind: `auto x = op(); TRY(x);`.
#define TRY(result)                                            \
  do {                                                         \
    if (!(result)) return fail(std::move(result).error());     \
  } while (false)
