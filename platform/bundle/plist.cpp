#include "platform/bundle/plist.hpp"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include <plist/plist.h>

#include "platform/decimal.hpp"
#include "platform/os/regular_file.hpp"

namespace bundle {
namespace {

// An Info.plist is a few kilobytes; the cap only keeps a hostile file from being read whole.
constexpr std::size_t file_limit = 8u << 20;

// libplist keeps every integer in 64 unsigned bits; whether one above INT64_MAX was written as
// a negative number is marked only inside the node, and its XML writer is the one public reader
// of that mark.
bool negative(plist_t integer) {
  char* xml = nullptr;
  std::uint32_t length = 0;
  plist_to_xml(integer, &xml, &length);
  if (!xml) return false;
  std::unique_ptr<char, decltype(&plist_to_xml_free)> owner(xml, plist_to_xml_free);
  return std::string_view(xml, length).find("<integer>-") != std::string_view::npos;
}

std::optional<std::string> scalar_text(plist_t node) {
  switch (plist_get_node_type(node)) {
    case PLIST_STRING: {
      std::uint64_t length = 0;
      const char* text = plist_get_string_ptr(node, &length);
      if (!text) return std::nullopt;
      return std::string(text, static_cast<std::size_t>(length));
    }
    case PLIST_UINT: {
      std::uint64_t value = 0;
      plist_get_uint_val(node, &value);
      if (value > INT64_MAX && negative(node)) return std::to_string(static_cast<std::int64_t>(value));
      return std::to_string(value);
    }
    case PLIST_REAL: {
      double value = 0;
      plist_get_real_val(node, &value);
      return decimal::shortest(value);
    }
    case PLIST_BOOLEAN: {
      std::uint8_t value = 0;
      plist_get_bool_val(node, &value);
      return value ? "true" : "false";
    }
    default:
      return std::nullopt;
  }
}

// Length of the valid UTF-8 sequence at the start of `s`, or 0.
std::size_t utf8_sequence(std::string_view s) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  auto continuation = [&](std::size_t i) { return i < s.size() && (byte(i) & 0xC0) == 0x80; };
  unsigned char b = byte(0);
  if (b < 0x80) return 1;
  if (b >= 0xC2 && b <= 0xDF) return continuation(1) ? 2 : 0;
  if (b >= 0xE0 && b <= 0xEF) {
    if (!continuation(1) || !continuation(2)) return 0;
    if (b == 0xE0 && byte(1) < 0xA0) return 0;   // overlong
    if (b == 0xED && byte(1) >= 0xA0) return 0;  // surrogate
    return 3;
  }
  if (b >= 0xF0 && b <= 0xF4) {
    if (!continuation(1) || !continuation(2) || !continuation(3)) return 0;
    if (b == 0xF0 && byte(1) < 0x90) return 0;   // overlong
    if (b == 0xF4 && byte(1) >= 0x90) return 0;  // beyond U+10FFFF
    return 4;
  }
  return 0;
}

// The Unicode White_Space characters, as UTF-8.
bool white_space(std::string_view c) {
  static constexpr std::string_view others[] = {
      "\u0085", "\u00A0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003", "\u2004", "\u2005", "\u2006",
      "\u2007", "\u2008", "\u2009", "\u200A", "\u2028", "\u2029", "\u202F", "\u205F", "\u3000"};
  if (c.size() == 1) return c == " " || (c[0] >= '\t' && c[0] <= '\r');
  for (auto other : others)
    if (c == other) return true;
  return false;
}

}  // namespace

std::string clean_text(std::string_view bytes) {
  // Split into characters first, so that trimming sees whole sequences.
  std::vector<std::string_view> chars;
  for (std::size_t i = 0; i < bytes.size();) {
    std::size_t n = utf8_sequence(bytes.substr(i));
    if (n == 0) {
      chars.push_back("\uFFFD");
      ++i;
    } else {
      chars.push_back(bytes.substr(i, n));
      i += n;
    }
  }
  std::size_t first = 0, last = chars.size();
  while (first < last && white_space(chars[first])) ++first;
  while (last > first && white_space(chars[last - 1])) --last;
  std::string out;
  for (std::size_t i = first; i < last; ++i) out += chars[i];
  return out;
}

std::optional<std::string> plist_value(const std::filesystem::path& file, const std::string& key) {
  auto bytes = os::read_regular(file, file_limit);
  if (!bytes || bytes->empty()) return std::nullopt;
  plist_t root = nullptr;
  plist_from_memory(bytes->data(), static_cast<std::uint32_t>(bytes->size()), &root);
  if (!root) return std::nullopt;
  std::unique_ptr<void, decltype(&plist_free)> owner(root, plist_free);
  if (plist_get_node_type(root) != PLIST_DICT) return std::nullopt;
  plist_t item = plist_dict_get_item(root, key.c_str());
  if (!item) return std::nullopt;
  return scalar_text(item);
}

}  // namespace bundle
