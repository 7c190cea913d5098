#include "platform/json.hpp"

#include <string>
#include <unordered_set>
#include <vector>

namespace json {

namespace {

// nlohmann keeps the last of two equal keys; a record with two answers to one question is
// ambiguous, so the parse tracks the keys of every open object and refuses a repeat.
class DuplicateKeyGuard {
 public:
  bool operator()(int /*depth*/, Value::parse_event_t event, Value& parsed) {
    switch (event) {
      case Value::parse_event_t::object_start:
        open_.emplace_back();
        break;
      case Value::parse_event_t::object_end:
        if (!open_.empty()) open_.pop_back();
        break;
      case Value::parse_event_t::key:
        if (!open_.empty() && !open_.back().insert(parsed.get_ref<const std::string&>()).second)
          duplicate_ = true;
        break;
      default:
        break;
    }
    return true;
  }
  bool duplicate() const { return duplicate_; }

 private:
  std::vector<std::unordered_set<std::string>> open_;
  bool duplicate_ = false;
};

bool starts_with_bom(std::string_view text) { return text.starts_with("\xEF\xBB\xBF"); }

// A NUL byte is never valid JSON (a raw one inside a string is a control character), but the
// lexer takes it for the end of input and would accept whatever follows it.
bool has_nul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

}  // namespace

JsonResult<Value> parse(std::string_view text) {
  // The library skips a leading byte-order mark; it is not white space, so it is refused here.
  if (starts_with_bom(text) || has_nul(text)) return fail(Error::Invalid);
  DuplicateKeyGuard guard;
  Value::parser_callback_t callback = [&guard](int depth, Value::parse_event_t event, Value& parsed) {
    return guard(depth, event, parsed);
  };
  // Strict mode: one value, then only white space; the lexer already refuses ill-formed UTF-8
  // and unpaired surrogate escapes.
  Value value = Value::parse(text.begin(), text.end(), callback, /*allow_exceptions=*/false,
                             /*ignore_comments=*/false);
  if (value.is_discarded() || guard.duplicate()) return fail(Error::Invalid);
  return value;
}

JsonResult<const Value*> field(const Value& object, const char* key) {
  if (!object.is_object()) return fail(Error::Invalid);
  auto it = object.find(key);
  if (it == object.end()) return fail(Error::Invalid);
  return &*it;
}

JsonResult<std::string> string_field(const Value& object, const char* key) {
  auto value = field(object, key);
  TRY(value);
  if (!(*value)->is_string()) return fail(Error::Invalid);
  return (*value)->get<std::string>();
}

JsonResult<std::uint64_t> u64_field(const Value& object, const char* key) {
  auto value = field(object, key);
  TRY(value);
  return as_u64(**value);
}

const Value* optional_field(const Value& object, const char* key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return nullptr;
  return &*it;
}

JsonResult<std::uint64_t> as_u64(const Value& value) {
  // The lexer gives number_unsigned only to a plain digit string that fits 64 bits: a sign
  // ("-0"), a fraction ("1.0"), an exponent ("1e3") or an overflow all give another kind.
  if (!value.is_number_unsigned()) return fail(Error::Invalid);
  return value.get<std::uint64_t>();
}

// Text that is not valid UTF-8 cannot come out of parse(); a string built in code might hold
// some, and is written with U+FFFD in its place rather than aborting the writer.
std::string write(const Value& value) { return value.dump(-1, ' ', false, Value::error_handler_t::replace); }

std::string write(const Ordered& value) {
  return value.dump(-1, ' ', false, Ordered::error_handler_t::replace);
}

}  // namespace json
