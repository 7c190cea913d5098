// macOS's basic system types for arm64, as <sys/types.h> and the manual pages give them.
#pragma once
#include <stddef.h>
#include <stdint.h>

typedef long long off_t;
typedef long ssize_t;
typedef unsigned short mode_t;
typedef int pid_t;
typedef unsigned int uid_t;
typedef unsigned int gid_t;
typedef long time_t;
typedef unsigned long useconds_t;
typedef unsigned long long ino_t;
typedef int dev_t;
typedef unsigned short nlink_t;
typedef long long blkcnt_t;
typedef int blksize_t;
typedef unsigned int socklen_t;

struct timespec {
  time_t tv_sec;
  long tv_nsec;
};
