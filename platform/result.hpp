#pragma once
// How operations fail: they return their value or an error, never throw and never format an
// error for a player. One convention per layer:
//
// - Below src/ (platform/, quillmere/): `Result<T, Kind>`, a small enum of the module's own
//   (`json::Error`, `gfx::Error`, `bundle::seal::Error`, `quillmere::wire::ManifestError`) that
//   says what went wrong, never what to show. Callers decide by comparing kinds. Enumerators are
//   lower_snake like every other value; only types are CamelCase.
//   platform/os alone uses `Result<T, std::error_code>`: its kind is the system's errno. Its
//   callers ask exactly what the system said (a missing file is not a refused one, compared with
//   std::errc), std::filesystem answers in std::error_code already, and an enum of ours would
//   only restate errno. An os operation that fails in one way only may answer with bool or
//   std::optional.
// - In src/: each module answers `Result<T>`, one of the player's sentences in `texts::`. A kind
//   from below becomes a sentence once, where the module calls the layer below (a `text_of`, or
//   `fail(texts::X)` on the spot); inside a module its files may pass the lower kind along
//   (updates' atomic_write). Callers pass sentences on unchanged.
// - In service/: each module answers `Result<T, std::string>`, a sentence for the operator's log,
//   which may name the file or the digest it is about; no player ever sees one. Nothing throws
//   across a module (the SQLite layer answers in results too).

#include <expected>
#include <type_traits>
#include <utility>

// A class rather than an alias, so that dropping one is a compiler warning.
template <typename T, typename E = const char*>
class [[nodiscard]] Result : public std::expected<T, E> {
 public:
  using std::expected<T, E>::expected;
};

// The error side of a Result, for `return fail(texts::X);` or `return fail(Error::x);`.
template <typename E>
std::unexpected<E> fail(E error) {
  return std::unexpected<E>(std::move(error));
}

namespace result_detail {

// What TRY gives once the result holds a value: a temporary gives up its value; a named result
// keeps it, and TRY then gives nothing (`TRY(r);` as a check, `*r` afterwards).
template <typename R>
auto take(R&& result) {
  using Value = typename std::remove_cvref_t<R>::value_type;
  if constexpr (!std::is_lvalue_reference_v<R> && !std::is_void_v<Value>) return Value(*std::move(result));
}

}  // namespace result_detail

// Returns the error of a failed result from the enclosing function, whose errors are the same
// kind (or become it); otherwise the value of a temporary: `auto x = TRY(op());`, `TRY(op());`,
// or for a named result `TRY(x);`. A GNU statement expression, which GCC and clang both take;
// use it as a whole statement or initialiser, not inside a larger expression that holds other
// temporaries.
#define TRY(...)                                                                    \
  ({                                                                                \
    auto&& try_result_ = (__VA_ARGS__);                                             \
    if (!try_result_) return fail(std::move(try_result_).error());                  \
    result_detail::take(std::forward<decltype(try_result_)>(try_result_));          \
  })
