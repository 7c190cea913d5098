#pragma once
// UTF-8 decoding for text drawing and typed characters. Not part of the API.
#include <string>
#include <string_view>

namespace gfx::detail {

// The code point at text[i], advancing i; malformed bytes give U+FFFD and advance by one.
inline char32_t next_code_point(std::string_view text, size_t& i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) {
    i += 1;
    return lead;
  }
  int length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 && lead < 0xE0 ? 2 : 0;
  if (length == 0 || lead > 0xF4 || i + length > text.size()) {
    i += 1;
    return U'\uFFFD';
  }
  char32_t cp = lead & (0xFF >> (length + 1));
  for (int k = 1; k < length; ++k) {
    const unsigned char next = byte(i + k);
    if ((next & 0xC0) != 0x80) {
      i += 1;
      return U'\uFFFD';
    }
    cp = (cp << 6) | (next & 0x3F);
  }
  const bool overlong = (length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000);
  if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    i += 1;
    return U'\uFFFD';
  }
  i += length;
  return cp;
}

inline void append_utf8(std::string_view text, std::u32string& out) {
  for (size_t i = 0; i < text.size();) out.push_back(next_code_point(text, i));
}

}  // namespace gfx::detail
