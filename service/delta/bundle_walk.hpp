#pragma once
// The entries of a bundle folder as the index lists them: every file and symbolic link, sorted
// by path, directories implied.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace service::delta {

struct Walked {
  std::string path;  // relative, "/"-separated
  bool link = false;
  unsigned mode = 0;
  std::string target;  // links
};

// Nothing when a part cannot be read or holds something else than files, links and folders.
std::optional<std::vector<Walked>> walk_bundle(const std::filesystem::path& bundle);

// The whole content of a file of at most `limit` bytes.
std::optional<std::vector<std::uint8_t>> read_bytes(const std::filesystem::path& file, std::uint64_t limit);

}  // namespace service::delta
