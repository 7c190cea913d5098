// Preloaded into the launcher by bench_report (LD_PRELOAD); the launcher itself is unchanged.
// It wraps the frame's end (SDL_GL_SwapWindow) and the OpenGL calls in which the driver does its
// work (draws, uploads, clears, blits, read-back), and writes one line per frame to the file
// named by QUILLMERE_PROBE_OUT:
//
//   frame <monotonic ns at the swap's end> <main-thread CPU ns> <driver CPU ns> <timed calls> <resident KiB>
//         <blit CPU ns>
//
// The last is the part of the driver's figure spent in framebuffer blits: the resolves of
// multisampled targets (the portrait's, the frame's) and the frame's copy into the window.
// Both CPU figures are the main thread's own (CLOCK_THREAD_CPUTIME_ID), so time the driver
// spends waiting for its rasteriser threads counts nowhere. The CPU figure covers the whole
// frame from the end of the previous swap; the driver figure the timed calls and the swap. Each
// clock read costs about as much as the line "clock <ns>" (after the first frame) says; every timed call adds one
// read inside and one outside the driver's part. The cheap state calls are not timed: they count
// as the launcher's. A screenshot taken before any swap is reported as "read <monotonic ns>", and
// the time spent opening the window and its context as "open <ns>".
#include <GLES3/gl3.h>
#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

std::int64_t now(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

int out_fd = -1;
std::int64_t frame_cpu_start = 0;  // main thread CPU at the end of the last swap
std::int64_t driver_ns = 0;        // driver CPU of the frame so far
long timed_calls = 0;              // calls timed in the frame so far
std::int64_t blit_ns = 0;          // of driver_ns, in blits

void emit(const char* line, int length);

// What one thread-CPU clock read costs, measured by the same clock.
std::int64_t clock_cost() {
  constexpr int reads = 2000;
  const std::int64_t start = now(CLOCK_THREAD_CPUTIME_ID);
  for (int i = 0; i < reads; ++i) now(CLOCK_THREAD_CPUTIME_ID);
  return (now(CLOCK_THREAD_CPUTIME_ID) - start) / (reads + 1);
}

__attribute__((constructor)) void open_output() {
  if (const char* path = std::getenv("QUILLMERE_PROBE_OUT"))
    out_fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  // Children of the launcher (the game, a hand-off) are not probed.
  ::unsetenv("LD_PRELOAD");
}

long resident_kib() {
  char buffer[4096];
  const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  const ssize_t n = ::read(fd, buffer, sizeof buffer - 1);
  ::close(fd);
  if (n <= 0) return 0;
  buffer[n] = 0;
  long size = 0, resident = 0;
  if (std::sscanf(buffer, "%ld %ld", &size, &resident) != 2) return 0;
  return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

void emit(const char* line, int length) {
  if (out_fd >= 0 && length > 0) [[maybe_unused]] auto written = ::write(out_fd, line, static_cast<std::size_t>(length));
}

template <typename F>
F real(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// Times one driver call by this thread's CPU.
struct Timed {
  std::int64_t start = now(CLOCK_THREAD_CPUTIME_ID);
  ~Timed() {
    driver_ns += now(CLOCK_THREAD_CPUTIME_ID) - start;
    ++timed_calls;
  }
};

bool swapped = false;

}  // namespace

extern "C" {

void SDL_GL_SwapWindow(SDL_Window* window) {
  static auto next = real<void (*)(SDL_Window*)>("SDL_GL_SwapWindow");
  {
    Timed timed;
    next(window);
  }
  const std::int64_t at = now(CLOCK_MONOTONIC);
  const std::int64_t cpu = now(CLOCK_THREAD_CPUTIME_ID);
  char line[192];
  const int n = std::snprintf(line, sizeof line, "frame %lld %lld %lld %ld %ld %lld\n", static_cast<long long>(at),
                              static_cast<long long>(cpu - frame_cpu_start), static_cast<long long>(driver_ns),
                              timed_calls, resident_kib(), static_cast<long long>(blit_ns));
  emit(line, n);
  if (!swapped) {
    // After the first frame, so that start-up is measured without it.
    emit(line, std::snprintf(line, sizeof line, "clock %lld\n", static_cast<long long>(clock_cost())));
  }
  swapped = true;
  driver_ns = 0;
  blit_ns = 0;
  timed_calls = 0;
  frame_cpu_start = now(CLOCK_THREAD_CPUTIME_ID);
}

// Opening the window and its GL context is the driver's start, reported apart from the frames:
//   open <ns spent in SDL_CreateWindow and SDL_GL_CreateContext>
std::int64_t opening_ns = 0;

SDL_Window* SDL_CreateWindow(const char* title, int x, int y, int w, int h, Uint32 flags) {
  static auto next = real<SDL_Window* (*)(const char*, int, int, int, int, Uint32)>("SDL_CreateWindow");
  const std::int64_t start = now(CLOCK_MONOTONIC);
  SDL_Window* window = next(title, x, y, w, h, flags);
  opening_ns += now(CLOCK_MONOTONIC) - start;
  return window;
}

SDL_GLContext SDL_GL_CreateContext(SDL_Window* window) {
  static auto next = real<SDL_GLContext (*)(SDL_Window*)>("SDL_GL_CreateContext");
  const std::int64_t start = now(CLOCK_MONOTONIC);
  SDL_GLContext context = next(window);
  opening_ns += now(CLOCK_MONOTONIC) - start;
  char line[64];
  emit(line, std::snprintf(line, sizeof line, "open %lld\n", static_cast<long long>(opening_ns)));
  return context;
}

void glReadPixels(GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLenum type, void* pixels) {
  static auto next = real<void (*)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*)>("glReadPixels");
  {
    Timed timed;
    next(x, y, w, h, format, type, pixels);
  }
  if (!swapped) {
    char line[64];
    emit(line, std::snprintf(line, sizeof line, "read %lld\n", static_cast<long long>(now(CLOCK_MONOTONIC))));
  }
}

void glFinish() {
  static auto next = real<void (*)()>("glFinish");
  Timed timed;
  next();
}

// The calls in which the driver does its work.
#define TIMED(name, params, args)                   \
  void name params {                                \
    static auto next = real<void(*) params>(#name); \
    Timed timed;                                    \
    next args;                                      \
  }

TIMED(glClear, (GLbitfield a), (a))
TIMED(glBufferData, (GLenum a, GLsizeiptr b, const void* c, GLenum d), (a, b, c, d))
TIMED(glDrawElements, (GLenum a, GLsizei b, GLenum c, const void* d), (a, b, c, d))
void glBlitFramebuffer(GLint a, GLint b, GLint c, GLint d, GLint e, GLint f, GLint g, GLint h, GLbitfield i,
                       GLenum j) {
  static auto next =
      real<void (*)(GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLbitfield, GLenum)>("glBlitFramebuffer");
  const std::int64_t before = driver_ns;
  {
    Timed timed;
    next(a, b, c, d, e, f, g, h, i, j);
  }
  blit_ns += driver_ns - before;
}
TIMED(glTexImage2D,
      (GLenum a, GLint b, GLint c, GLsizei d, GLsizei e, GLint f, GLenum g, GLenum h, const void* i),
      (a, b, c, d, e, f, g, h, i))
TIMED(glTexSubImage2D,
      (GLenum a, GLint b, GLint c, GLint d, GLsizei e, GLsizei f, GLenum g, GLenum h, const void* i),
      (a, b, c, d, e, f, g, h, i))

}  // extern "C"
