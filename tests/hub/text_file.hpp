#pragma once
#include <fstream>
#include <sstream>
#include <string>

namespace hub_test {

// The whole file, or empty text when it cannot be read.
inline std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace hub_test
