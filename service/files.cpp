#include "service/files.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <vector>

#include "platform/os/regular_file.hpp"
#include "platform/os/write_all.hpp"

namespace service {

std::optional<std::string> read_file(const std::filesystem::path& path, std::size_t limit) {
  auto bytes = os::read_regular(path, limit);
  if (!bytes) return std::nullopt;
  return std::move(*bytes);
}

bool write_file_atomic(const std::filesystem::path& path, std::string_view bytes) {
  std::filesystem::path temp = path;
  temp += "." + std::to_string(::getpid()) + ".part";
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = os::write_all(fd, bytes);
  ok = ok && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

std::optional<FileDigest> file_digest(const std::filesystem::path& path) {
  auto fd = os::open_regular(path);
  if (!fd) return std::nullopt;
  std::vector<std::uint8_t> buffer(1 << 16);
  auto sha256 = os::sha256_of(*fd, buffer);
  // The size is what was read, where the digest ended.
  const off_t size = sha256 ? ::lseek(fd->get(), 0, SEEK_CUR) : -1;
  if (size < 0) return std::nullopt;
  return FileDigest{std::move(*sha256), static_cast<std::uint64_t>(size)};
}

}  // namespace service
