// objc_msgSend: on arm64 it has no prototype of its own, and every call casts it to the
// method's real type.
#pragma once
#include <objc/runtime.h>

#ifdef __cplusplus
extern "C" {
#endif

void objc_msgSend(void);

#ifdef __cplusplus
}
#endif
