#pragma once
// The socket calls of the loopback listener whose forms differ between systems.
#include <sys/types.h>

#include <cstddef>

namespace net {

// A TCP socket for IPv4, closed on exec; -1 with errno when it cannot be made.
int tcp_socket();

// The next connection waiting on `listener`, closed on exec and in blocking mode whatever the
// listener's mode; writes to it never raise SIGPIPE (see send_quietly). -1 with accept's errno.
int accept_connection(int listener);

// send() on a socket from accept_connection: a peer that went away gives EPIPE, never SIGPIPE.
ssize_t send_quietly(int fd, const void* bytes, std::size_t size);

}  // namespace net
