#include <sys/socket.h>

#include "platform/net/socket.hpp"

namespace net {

int tcp_socket() { return ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0); }

// Without SOCK_NONBLOCK the new socket is blocking: Linux does not pass the listener's mode on.
int accept_connection(int listener) { return ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC); }

// MSG_NOSIGNAL: a browser that closed its tab must not kill us with SIGPIPE.
ssize_t send_quietly(int fd, const void* bytes, std::size_t size) { return ::send(fd, bytes, size, MSG_NOSIGNAL); }

}  // namespace net
