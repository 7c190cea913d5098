#include "platform/json.hpp"

#include <string>
#include <vector>

namespace json {

namespace {

// Builds the document from the parser's events, as the library's own builder does, but refuses
// a key an object already has: nlohmann keeps the last of two equal keys, and a record with two
// answers to one question is ambiguous. (Its callback form could tell too, at more than twice
// the cost on large documents such as a bundle's seal listing.)
class Builder {
 public:
  using string_t = Value::string_t;

  explicit Builder(Value& root) : root_(root) {}

  bool null() { return put(nullptr); }
  bool boolean(bool v) { return put(v); }
  bool number_integer(Value::number_integer_t v) { return put(v); }
  bool number_unsigned(Value::number_unsigned_t v) { return put(v); }
  bool number_float(Value::number_float_t v, const string_t&) { return put(v); }
  bool string(string_t& v) { return put(std::move(v)); }
  bool binary(Value::binary_t&) { return false; }  // not in JSON text
  bool start_object(std::size_t) { return open(Value::object()); }
  bool start_array(std::size_t) { return open(Value::array()); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }
  bool key(string_t& name) {
    if (open_.empty() || open_.back()->contains(name)) return false;
    key_ = std::move(name);
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

 private:
  // The value in its place: the root, the next element of the open array, or the member of the
  // open object named by the last key. Pointers to open containers stay good: only the innermost
  // one grows.
  Value* place(Value&& value) {
    if (open_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    Value& into = *open_.back();
    if (into.is_array()) {
      into.push_back(std::move(value));
      return &into.back();
    }
    return &(into[std::move(key_)] = std::move(value));
  }
  bool put(Value&& value) {
    place(std::move(value));
    return true;
  }
  bool open(Value&& container) {
    open_.push_back(place(std::move(container)));
    return true;
  }
  bool close() {
    open_.pop_back();
    return true;
  }

  Value& root_;
  std::vector<Value*> open_;
  string_t key_;
};

bool starts_with_bom(std::string_view text) { return text.starts_with("\xEF\xBB\xBF"); }

// A NUL byte is never valid JSON (a raw one inside a string is a control character), but the
// lexer takes it for the end of input and would accept whatever follows it.
bool has_nul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

}  // namespace

JsonResult<Value> parse(std::string_view text) {
  // The library skips a leading byte-order mark; it is not white space, so it is refused here.
  if (starts_with_bom(text) || has_nul(text)) return fail(Error::invalid);
  // Strict mode: one value, then only white space; the lexer already refuses ill-formed UTF-8
  // and unpaired surrogate escapes.
  Value value;
  Builder builder(value);
  if (!Value::sax_parse(text.begin(), text.end(), &builder, nlohmann::detail::input_format_t::json,
                        /*strict=*/true, /*ignore_comments=*/false))
    return fail(Error::invalid);
  return value;
}

JsonResult<const Value*> field(const Value& object, const char* key) {
  if (!object.is_object()) return fail(Error::invalid);
  auto it = object.find(key);
  if (it == object.end()) return fail(Error::invalid);
  return &*it;
}

JsonResult<std::string> string_field(const Value& object, const char* key) {
  auto value = field(object, key);
  TRY(value);
  if (!(*value)->is_string()) return fail(Error::invalid);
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
  if (!value.is_number_unsigned()) return fail(Error::invalid);
  return value.get<std::uint64_t>();
}

// Text that is not valid UTF-8 cannot come out of parse(); a string built in code might hold
// some, and is written with U+FFFD in its place rather than aborting the writer.
std::string write(const Value& value) { return value.dump(-1, ' ', false, Value::error_handler_t::replace); }

std::string write(const Ordered& value) {
  return value.dump(-1, ' ', false, Ordered::error_handler_t::replace);
}

}  // namespace json
