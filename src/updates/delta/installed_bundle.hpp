#pragma once
// The installed game bundle as a source of bytes for the next one: which of its files hold
// which digest (the seal's listing says so; each file is hashed before it is used), and its
// files' content-defined chunks.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace updates::delta {

// A read-only map of a file, closed with its owner.
class MappedFile {
 public:
  static std::optional<MappedFile> open(const std::filesystem::path& file);
  MappedFile(MappedFile&& other) noexcept;
  MappedFile& operator=(MappedFile&&) = delete;
  ~MappedFile();
  std::span<const std::uint8_t> bytes() const { return {data_, size_}; }

 private:
  MappedFile(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
};

// SHA-256 of a regular file (not followed through a link), or nothing.
std::optional<std::string> file_sha256(const std::filesystem::path& file);

class InstalledBundle {
 public:
  // Nothing there, or a listing that does not read, gives an empty source. `sealed`: the
  // bundle's seal has just been verified, so its listed digests are its files' (they are not
  // hashed again).
  InstalledBundle(std::filesystem::path app, bool sealed);

  // An installed file whose content has this digest (hashed to make sure).
  std::optional<std::filesystem::path> with_digest(const std::string& sha256);

  // The installed regular file at this path of the bundle, if any.
  std::optional<std::filesystem::path> at(const std::string& path) const;

 private:
  std::filesystem::path app_;
  std::multimap<std::string, std::string> by_digest_;  // listed digest -> path
  std::unordered_map<std::string, bool> checked_;      // path -> hashed to its listed digest
};

}  // namespace updates::delta
