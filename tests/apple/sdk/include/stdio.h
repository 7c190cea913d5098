// <stdio.h> of macOS: the stream type libc++ names, and renamex_np(2) with its flags.
#pragma once
#include <stdarg.h>
#include <sys/types.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct __sFILE FILE;
typedef off_t fpos_t;
#define EOF (-1)

#define RENAME_SECLUDE 0x00000001
#define RENAME_SWAP 0x00000002
#define RENAME_EXCL 0x00000004

// With RENAME_EXCL the call fails if the target exists; with RENAME_SWAP the two names trade
// places atomically.
int renamex_np(const char* from, const char* to, unsigned int flags);
int rename(const char* old, const char* new_name);
int remove(const char* path);
int printf(const char* format, ...);
int fprintf(FILE* stream, const char* format, ...);
int snprintf(char* s, size_t n, const char* format, ...);
// Returns the length the full text needs without its terminator, so a result of n or more means
// truncation.
int vsnprintf(char* s, size_t n, const char* format, va_list ap);

#ifdef __cplusplus
}
#endif
