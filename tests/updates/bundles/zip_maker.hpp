#pragma once
// Zip archives written entry by entry, for archives no release tool would make.
#include <cstdint>
#include <string>
#include <vector>

namespace bundle_test {

struct ZipEntry {
  enum Kind { File, Folder, Link } kind;  // zip carries no hard links
  std::string path;
  std::string content;  // file bytes, or the target of a link
  unsigned mode = 0644;
};

// Stored entries keep their bytes as they are inside the archive, where a test can change them.
enum class Compression { deflate, store };

std::vector<std::uint8_t> make_zip(const std::vector<ZipEntry>& entries, Compression compression = Compression::deflate);

}  // namespace bundle_test
