#pragma once
// Strict JSON for typed records, on nlohmann-json: exactly one value followed only by white
// space, no duplicate keys, valid UTF-8. Record readers ignore unknown keys and fail on a missing
// key or a wrong type; unsigned integers are whole non-negative numbers written without sign,
// fraction or exponent that fit 64 bits.
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/result.hpp"

namespace json {

using Value = nlohmann::json;

// The one way reading fails: callers map it to their own error.
enum class Error { invalid };

template <typename T>
using JsonResult = Result<T, Error>;

JsonResult<Value> parse(std::string_view text);

// Field access on an object value; a non-object, a missing key or a wrong type is invalid.
JsonResult<const Value*> field(const Value& object, const char* key);
JsonResult<std::string> string_field(const Value& object, const char* key);
JsonResult<std::uint64_t> u64_field(const Value& object, const char* key);
// The key's value, or nullptr when the key is absent or null.
const Value* optional_field(const Value& object, const char* key);
// A value read as an unsigned 64-bit integer under the rule above.
JsonResult<std::uint64_t> as_u64(const Value& value);

// Compact text: no spaces, no line breaks; a Value's keys come out sorted, an Ordered's (below)
// in the order they were added.
std::string write(const Value& value);

// An object that keeps its keys in the order they were added, for writing records.
using Ordered = nlohmann::ordered_json;
std::string write(const Ordered& value);

}  // namespace json
