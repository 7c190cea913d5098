// open(2) and fcntl(2) of macOS: the flags and commands the launcher uses.
#pragma once
#include <sys/types.h>

#ifdef __cplusplus
extern "C" {
#endif

#define O_RDONLY 0x0000
#define O_WRONLY 0x0001
#define O_RDWR 0x0002
#define O_NONBLOCK 0x00000004
#define O_APPEND 0x00000008
#define O_NOFOLLOW 0x00000100
// Flag values are macOS's own: O_CREAT is 0x200 here but 0x40 on Linux, so the two sets cannot be
// mixed.
#define O_CREAT 0x00000200
#define O_TRUNC 0x00000400
#define O_EXCL 0x00000800
#define O_DIRECTORY 0x00100000
#define O_CLOEXEC 0x01000000

#define F_GETFD 1
#define F_SETFD 2
#define F_GETFL 3
#define F_SETFL 4
// Asks the drive to empty its own cache as well, which fsync on macOS does not.
#define F_FULLFSYNC 51
#define FD_CLOEXEC 1

#define AT_FDCWD -2

int open(const char* path, int oflag, ...);
int openat(int fd, const char* path, int oflag, ...);
int fcntl(int fildes, int cmd, ...);

#ifdef __cplusplus
}
#endif
