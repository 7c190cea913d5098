// The POSIX calls of <unistd.h> the launcher uses, as macOS declares them.
#pragma once
#include <sys/types.h>

#ifdef __cplusplus
extern "C" {
#endif

#define STDIN_FILENO 0
#define STDOUT_FILENO 1
#define STDERR_FILENO 2

int close(int fildes);
ssize_t read(int fildes, void* buf, size_t nbyte);
// May write fewer bytes than asked, so the result must be compared with nbyte.
ssize_t write(int fildes, const void* buf, size_t nbyte);
// Reads at the given offset and leaves the descriptor's own file position alone.
ssize_t pread(int d, void* buf, size_t nbyte, off_t offset);
ssize_t pwrite(int fildes, const void* buf, size_t nbyte, off_t offset);
off_t lseek(int fildes, off_t offset, int whence);
int fsync(int fildes);
int ftruncate(int fildes, off_t length);
// fildes[0] is the read end and fildes[1] the write end.
int pipe(int fildes[2]);
// An open fildes2 is closed first.
int dup2(int fildes, int fildes2);
int unlink(const char* path);
int rmdir(const char* path);
int symlink(const char* path1, const char* path2);
pid_t getpid(void);
int isatty(int fildes);

#ifdef __cplusplus
}
#endif
