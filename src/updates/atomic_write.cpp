#include "updates/atomic_write.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace updates {

namespace {

std::error_code last_error() { return {errno, std::generic_category()}; }

std::error_code write_all(int fd, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return last_error();
    }
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
  return {};
}

}  // namespace

std::filesystem::path temp_path(const std::filesystem::path& path) {
  return std::filesystem::path(path).replace_extension("." + std::to_string(::getpid()) + ".part");
}

std::expected<void, std::error_code> atomic_write(const std::filesystem::path& path,
                                                  std::span<const std::uint8_t> bytes, bool executable) {
  const auto temp = temp_path(path);
  int fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return std::unexpected(last_error());
  std::error_code error;
  if (auto e = write_all(fd, bytes)) {
    error = e;
  } else if (executable && ::fchmod(fd, 0700) != 0) {
    error = last_error();
  } else if (::fsync(fd) != 0) {
    error = last_error();
  }
  if (error) {
    ::close(fd);
    ::unlink(temp.c_str());
    return std::unexpected(error);
  }
  if (::close(fd) != 0 || ::rename(temp.c_str(), path.c_str()) != 0) {
    error = last_error();
    ::unlink(temp.c_str());
    return std::unexpected(error);
  }
  return {};
}

std::expected<void, std::error_code> atomic_write(const std::filesystem::path& path, std::string_view bytes,
                                                  bool executable) {
  return atomic_write(path, {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, executable);
}

}  // namespace updates
