// Where the game keeps its settings file, and reading it without ever failing the caller.
#include <cstdlib>
#include <string>

#include "appearance/appearance.hpp"
#include "platform/os/regular_file.hpp"

namespace appearance {

namespace {

enum class ReadError { not_found, unreadable };

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool valid_utf8(std::string_view text) {
  std::size_t i = 0, n = text.size();
  while (i < n) {
    auto byte = static_cast<unsigned char>(text[i]);
    std::size_t extra;
    unsigned char low = 0x80, high = 0xBF;
    if (byte < 0x80) { ++i; continue; }
    if (byte >= 0xC2 && byte <= 0xDF) extra = 1;
    else if (byte == 0xE0) { extra = 2; low = 0xA0; }
    else if (byte == 0xED) { extra = 2; high = 0x9F; }
    else if (byte >= 0xE1 && byte <= 0xEF) extra = 2;
    else if (byte == 0xF0) { extra = 3; low = 0x90; }
    else if (byte == 0xF4) { extra = 3; high = 0x8F; }
    else if (byte >= 0xF1 && byte <= 0xF3) extra = 3;
    else return false;
    if (n - i - 1 < extra) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      auto next = static_cast<unsigned char>(text[i + k]);
      if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF)) return false;
    }
    i += extra + 1;
  }
  return true;
}

// The whole file as UTF-8 text; anything but a regular file counts as unreadable.
Result<std::string, ReadError> read_text(const std::filesystem::path& path) {
  auto text = os::read_regular(path);
  if (!text)
    return fail(text.error() == std::errc::no_such_file_or_directory ? ReadError::not_found
                                                                                : ReadError::unreadable);
  if (!valid_utf8(*text)) return fail(ReadError::unreadable);
  return std::move(*text);
}

Result<std::string, ReadError> read_settings(std::string_view folder) {
  auto path = settings_file(folder);
  if (!path) return fail(ReadError::not_found);
  return read_text(*path);
}

}  // namespace

Result<std::filesystem::path, std::error_code> settings_file(std::string_view folder) {
  const char* home = std::getenv("HOME");
  // An empty HOME would make the path relative to whatever the working folder is.
  if (home == nullptr || *home == '\0')
    return fail(std::make_error_code(std::errc::no_such_file_or_directory));
  return std::filesystem::path(home) / "Library" / "Application Support" / folder / "settings.txt";
}

Appearance look() {
  auto text = read_settings("Quillmere");
  if (!text && text.error() == ReadError::not_found) text = read_settings("Brackenmoor");
  if (!text) return Appearance{};
  return parse(*text);
}

}  // namespace appearance
