// <stdlib.h> of macOS: memory, realpath(3), and the division results libc++ names.
#pragma once
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct { int quot, rem; } div_t;
typedef struct { long quot, rem; } ldiv_t;
typedef struct { long long quot, rem; } lldiv_t;

void* malloc(size_t size);
void* calloc(size_t count, size_t size);
// On failure this returns null and the old block stays allocated, so keep ptr until the result is
// checked.
void* realloc(void* ptr, size_t size);
void free(void* ptr);
void* aligned_alloc(size_t alignment, size_t size);
// Reports failure by its return value, not errno; alignment must be a power-of-two multiple of
// sizeof(void*).
int posix_memalign(void** memptr, size_t alignment, size_t size);
void abort(void) __attribute__((noreturn));
void exit(int status) __attribute__((noreturn));
// With a null resolved_name the result is allocated and the caller frees it.
char* realpath(const char* file_name, char* resolved_name);
int abs(int j);
long labs(long j);
long long llabs(long long j);
div_t div(int numer, int denom);
ldiv_t ldiv(long numer, long denom);
lldiv_t lldiv(long long numer, long long denom);

#ifdef __cplusplus
}
#endif
