/*
 * Turns bytes into C++ string literals and moves whole files between disk and memory, with text
 * written through the same path as binary data.
 */
#include "embed.hpp"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace artgen {

std::string byte_array(std::string_view name, const std::vector<std::uint8_t>& bytes) {
  std::string out;
  out.reserve(bytes.size() * 3 + 256);
  out += "alignas(16) const unsigned char ";
  out += name;
  // One element more than the data, for the literal's closing zero; the _size constant below
  // leaves it out.
  out += "[" + std::to_string(bytes.size() + 1) + "] =\n\"";
  std::size_t line = 0;
  for (std::uint8_t b : bytes) {
    // Plain printable characters as themselves; everything else as a three-digit octal escape,
    // which can never swallow the character after it.
    if (b >= 0x20 && b < 0x7f && b != '"' && b != '\\' && b != '?') {
      out += char(b);
      line += 1;
    } else {
      // Room for the backslash, three digits and the zero that snprintf adds: byte 10 becomes
      // \012.
      char esc[5];
      std::snprintf(esc, sizeof esc, "\\%03o", unsigned(b));
      out += esc;
      line += 4;
    }
    // Adjacent literals are joined by the compiler, so this breaks the source line without adding
    // a byte. Testing after a whole byte keeps escapes uncut.
    if (line >= 120) {
      out += "\"\n\"";
      line = 0;
    }
  }
  out += "\";\nconst std::size_t ";
  out += name;
  out += "_size = " + std::to_string(bytes.size()) + ";\n";
  return out;
}

std::vector<std::uint8_t> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::string temporary = path + ".part";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + temporary);
  }
  // The inner scope has closed the stream by now, so buffered bytes are handed over before the
  // file takes its final name.
  std::filesystem::rename(temporary, path);
}

void write_file(const std::string& path, const std::string& text) {
  write_file(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

}  // namespace artgen
