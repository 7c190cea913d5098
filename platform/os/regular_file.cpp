/*
 * Opens regular files for reading and reads or hashes them up to a limit. read_regular opens
 * through open_regular, while sha256_of takes a descriptor already open; both loop over read_some,
 * which deals with interrupted reads.
 */
#include "platform/os/regular_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/crypto.hpp"

namespace os {
namespace {

std::error_code last_error() { return {errno, std::generic_category()}; }

}  // namespace

Result<Fd, std::error_code> open_regular(const std::filesystem::path& path, Links links) {
  // O_NONBLOCK keeps the open from waiting for a FIFO's writer; O_NOCTTY keeps a terminal at the
  // path from becoming ours.
  int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  if (links == Links::refuse) flags |= O_NOFOLLOW;
  Fd fd;
  do {
    fd.reset(::open(path.c_str(), flags));
  } while (!fd && errno == EINTR);
  if (!fd) return fail(last_error());
  struct stat st {};
  // Asks the descriptor, not the path, so the file checked is the one read even if the path is
  // replaced meanwhile.
  if (::fstat(fd.get(), &st) != 0) return fail(last_error());
  if (!S_ISREG(st.st_mode)) return fail(std::make_error_code(std::errc::invalid_argument));
  // Reads of a regular file never wait anyway; blocking mode only keeps them ordinary.
  int status = ::fcntl(fd.get(), F_GETFL);
  if (status < 0 || ::fcntl(fd.get(), F_SETFL, status & ~O_NONBLOCK) != 0) return fail(last_error());
  return fd;
}

Result<std::size_t, std::error_code> read_some(const Fd& fd, std::span<std::uint8_t> buffer) {
  for (;;) {
    ssize_t n = ::read(fd.get(), buffer.data(), buffer.size());
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) return fail(last_error());
  }
}

Result<std::string, std::error_code> read_regular(const std::filesystem::path& path, std::size_t limit,
                                                  Links links) {
  const Fd fd = TRY(open_regular(path, links));
  std::string bytes;
  std::uint8_t chunk[1 << 14];
  for (;;) {
    // One byte past the limit is enough to tell that the file is too large.
    std::size_t room = limit - bytes.size();
    // With limit 10 and 10 bytes held, room is 0 and one byte is asked for: getting it means too
    // large, getting none means the end. The 1 is added only to a small room, so the largest limit
    // cannot overflow.
    std::size_t want = room < sizeof chunk ? room + 1 : sizeof chunk;
    const std::size_t n = TRY(read_some(fd, {chunk, want}));
    if (n == 0) return bytes;
    if (n > room) return fail(std::make_error_code(std::errc::file_too_large));
    bytes.append(reinterpret_cast<const char*>(chunk), n);
  }
}

// The buffer must not be empty: a read of no bytes looks like the end of the file.
std::optional<std::string> sha256_of(const Fd& fd, std::span<std::uint8_t> buffer, std::uint64_t limit) {
  crypto::Sha256 sha;
  std::uint64_t seen = 0;
  for (;;) {
    auto n = read_some(fd, buffer);
    if (!n || (seen += *n) > limit) return std::nullopt;
    if (*n == 0) return sha.hex();
    sha.update({buffer.data(), *n});
  }
}

}  // namespace os
