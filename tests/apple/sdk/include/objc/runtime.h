// The Objective-C runtime's C interface as macOS declares it: classes by name, selectors.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

typedef struct objc_class* Class;
typedef struct objc_object* id;
typedef struct objc_selector* SEL;

id objc_getClass(const char* name);
SEL sel_registerName(const char* str);

#ifdef __cplusplus
}
#endif
