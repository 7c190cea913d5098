// <wchar.h> of macOS: the wide-character types and searches libc++'s char_traits use.
#pragma once
#include <stddef.h>
#include <time.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef int wint_t;
// The long long member gives the 128-byte buffer 8-byte alignment. An all-zero object is the
// initial conversion state.
typedef union {
  char __mbstate8[128];
  long long _mbstateL;
} mbstate_t;
#define WEOF ((wint_t)-1)

wchar_t* wcschr(const wchar_t* ws, wchar_t wc);
wchar_t* wcspbrk(const wchar_t* s, const wchar_t* set);
wchar_t* wcsrchr(const wchar_t* ws, wchar_t wc);
wchar_t* wcsstr(const wchar_t* big, const wchar_t* little);
wchar_t* wmemchr(const wchar_t* s, wchar_t c, size_t n);
size_t wcslen(const wchar_t* s);
int wmemcmp(const wchar_t* s1, const wchar_t* s2, size_t n);
// Here n counts wide characters, not bytes: wchar_t is 4 bytes on macOS, so n = 3 copies 12 bytes.
wchar_t* wmemcpy(wchar_t* d, const wchar_t* s, size_t n);
wchar_t* wmemmove(wchar_t* d, const wchar_t* s, size_t n);
wchar_t* wmemset(wchar_t* s, wchar_t c, size_t n);

#ifdef __cplusplus
}
#endif
