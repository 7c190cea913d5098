// <time.h> of macOS: the clock types libc++'s <chrono> names.
#pragma once
#include <sys/types.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef unsigned long clock_t;
// CLOCK_REALTIME can jump when the system time is set, so intervals are measured with a monotonic
// clock.
typedef enum { CLOCK_REALTIME = 0, CLOCK_MONOTONIC_RAW = 4, CLOCK_MONOTONIC = 6 } clockid_t;
struct tm {
  // tm_mon counts from 0 and tm_year from 1900, so January 2000 is 0 and 100.
  int tm_sec, tm_min, tm_hour, tm_mday, tm_mon, tm_year, tm_wday, tm_yday, tm_isdst;
  long tm_gmtoff;
  char* tm_zone;
};

int clock_gettime(clockid_t clock_id, struct timespec* tp);
int nanosleep(const struct timespec* rqtp, struct timespec* rmtp);
time_t time(time_t* tloc);

#ifdef __cplusplus
}
#endif
