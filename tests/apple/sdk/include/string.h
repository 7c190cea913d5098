// <string.h> of macOS: what libc++'s strings and char_traits call.
#pragma once
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

void* memchr(const void* s, int c, size_t n);
int memcmp(const void* s1, const void* s2, size_t n);
// The two ranges must not overlap; memmove is the call for ranges that may.
void* memcpy(void* dst, const void* src, size_t n);
void* memmove(void* dst, const void* src, size_t len);
void* memset(void* b, int c, size_t len);
// Counts bytes before the terminator, so a copy needs one more.
size_t strlen(const char* s);
int strcmp(const char* s1, const char* s2);
char* strchr(const char* s, int c);
char* strerror(int errnum);

#ifdef __cplusplus
}
#endif
