// socket(2), accept(2), send(2) and setsockopt(2) of macOS.
#pragma once
#include <sys/types.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef uint8_t sa_family_t;

struct sockaddr {
  // BSD puts a length byte before the family, so sa_family sits at offset 1 and the struct is 1 +
  // 1 + 14 = 16 bytes.
  uint8_t sa_len;
  sa_family_t sa_family;
  char sa_data[14];
};

#define AF_INET 2
#define SOCK_STREAM 1
#define SOL_SOCKET 0xffff
// Makes a send to a closed peer fail with EPIPE instead of raising SIGPIPE.
#define SO_NOSIGPIPE 0x1022

int socket(int domain, int type, int protocol);
int accept(int socket, struct sockaddr* address, socklen_t* address_len);
ssize_t send(int socket, const void* buffer, size_t length, int flags);
int setsockopt(int socket, int level, int option_name, const void* option_value, socklen_t option_len);

#ifdef __cplusplus
}
#endif
