#pragma once
// C++ source text that holds byte blobs, for compiling files into the launcher.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace artgen {

// `const unsigned char NAME[] = "...";` with the bytes (plus the literal's closing zero) and
// `const std::size_t NAME_size`.
std::string byte_array(std::string_view name, const std::vector<std::uint8_t>& bytes);

std::vector<std::uint8_t> read_file(const std::string& path);
// Writes beside the target and renames over it, so a failed run leaves no half file.
void write_file(const std::string& path, const std::vector<std::uint8_t>& bytes);
void write_file(const std::string& path, const std::string& text);

}  // namespace artgen
