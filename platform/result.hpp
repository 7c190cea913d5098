#pragma once
// Operations return their value or one of the player-facing texts of texts.hpp, never a
// formatted error.
#include <expected>

template <typename T>
using Result = std::expected<T, const char*>;

// The error side of a Result, for `return fail(texts::X);`.
inline std::unexpected<const char*> fail(const char* text) { return std::unexpected<const char*>(text); }
