// clonefile(2) of macOS (10.12 and later).
#pragma once
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define CLONE_NOFOLLOW 0x0001

int clonefile(const char* src, const char* dst, uint32_t flags);

#ifdef __cplusplus
}
#endif
