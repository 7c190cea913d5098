// Under LeakSanitizer: Mesa's software driver keeps blocks for the whole process that the leak
// check cannot see, and once the driver is unloaded they can no longer be told apart from ours.
// Keep the driver loaded and leave its own blocks out of the report.
#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>

extern "C" const char* __lsan_default_suppressions() {
  return "leak:swrast_dri.so\nleak:libLLVM\nleak:libEGL_mesa\nleak:libGLX_mesa\nleak:libglapi\n";
}

namespace {
const bool driver_pinned = [] {
  const char* modules[] = {"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", "libEGL_mesa.so.0", "libGLX_mesa.so.0"};
  for (const char* module : modules) dlopen(module, RTLD_NOW | RTLD_NODELETE);
  return true;
}();
}  // namespace
#endif
