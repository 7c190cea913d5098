#pragma once
// The installed game bundle as a source of bytes for the next one: which of its files hold
// which digest (the seal's listing says so, trusted once the seal holds, else each file is
// hashed), and its files' content-defined chunks.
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
  // Reads the listing of the bundle's seal; without one (none there, or one that does not read),
  // finds the bundle's files instead.
  explicit InstalledBundle(std::filesystem::path app);

  // Before the bundle is used as a source: `sealed` when its seal has just been verified, so the
  // listed digests are its files'; otherwise every listed file is hashed now (side by side), and
  // only those that match are used. Files found without a listing are hashed in any case.
  void check(bool sealed);

  // An installed file whose content has this digest.
  std::optional<std::filesystem::path> with_digest(const std::string& sha256) const;

  // The installed regular file at this path of the bundle, if any.
  std::optional<std::filesystem::path> at(const std::string& path) const;

 private:
  std::filesystem::path app_;
  struct Listed {
    std::string path;
    bool holds = false;  // the file has the digest it is listed with
  };
  bool read_listing();

  std::multimap<std::string, Listed> by_digest_;  // listed digest -> file
  std::vector<std::string> unlisted_;            // files found without a listing, not yet hashed
};

}  // namespace updates::delta
