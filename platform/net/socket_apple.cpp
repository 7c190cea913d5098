#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "platform/net/socket.hpp"

namespace net {
namespace {

bool close_on_exec(int fd) { return ::fcntl(fd, F_SETFD, FD_CLOEXEC) == 0; }

}  // namespace

int tcp_socket() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  if (close_on_exec(fd)) return fd;
  int error = errno;
  ::close(fd);
  errno = error;
  return -1;
}

int accept_connection(int listener) {
  int fd = ::accept(listener, nullptr, nullptr);
  if (fd < 0) return -1;
  // macOS hands the listener's O_NONBLOCK on to the accepted socket, and has no MSG_NOSIGNAL:
  // the socket itself is told not to raise SIGPIPE.
  int flags = ::fcntl(fd, F_GETFL);
  int on = 1;
  if (close_on_exec(fd) && flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0 &&
      ::setsockopt(fd, SOL_SOCKET, SO_NOSIGPIPE, &on, sizeof on) == 0)
    return fd;
  ::close(fd);
  // Only this connection is lost; the listener is fine.
  errno = ECONNABORTED;
  return -1;
}

ssize_t send_quietly(int fd, const void* bytes, std::size_t size) { return ::send(fd, bytes, size, 0); }

}  // namespace net
