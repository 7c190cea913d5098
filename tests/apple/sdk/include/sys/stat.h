// stat(2), mkdir(2) and futimens(2) of macOS.
#pragma once
#include <sys/types.h>

#ifdef __cplusplus
extern "C" {
#endif

// The system fills this struct by offset, so the order and width of the fields must stay as they
// are.
struct stat {
  dev_t st_dev;
  mode_t st_mode;
  nlink_t st_nlink;
  ino_t st_ino;
  uid_t st_uid;
  gid_t st_gid;
  dev_t st_rdev;
  struct timespec st_atimespec;
  struct timespec st_mtimespec;
  struct timespec st_ctimespec;
  struct timespec st_birthtimespec;
  off_t st_size;
  blkcnt_t st_blocks;
  blksize_t st_blksize;
  uint32_t st_flags;
  uint32_t st_gen;
  int32_t st_lspare;
  int64_t st_qspare[2];
};

#define S_IFMT 0170000
#define S_IFDIR 0040000
#define S_IFREG 0100000
#define S_IFLNK 0120000
// The mask drops the permission bits before comparing: 0040755 & 0170000 is 0040000, a directory.
#define S_ISDIR(m) (((m) & S_IFMT) == S_IFDIR)
#define S_ISREG(m) (((m) & S_IFMT) == S_IFREG)
#define S_ISLNK(m) (((m) & S_IFMT) == S_IFLNK)

int stat(const char* path, struct stat* buf);
// Reports on a symbolic link itself, where stat follows it.
int lstat(const char* path, struct stat* buf);
int fstat(int fildes, struct stat* buf);
int mkdir(const char* path, mode_t mode);
int fchmod(int fildes, mode_t mode);
// times[0] is the access time and times[1] the modification time; a null pointer sets both to now.
int futimens(int fd, const struct timespec times[2]);

#ifdef __cplusplus
}
#endif
