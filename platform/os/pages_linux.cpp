#include <sys/mman.h>

#include <cstdint>

#include "platform/os/pages.hpp"

namespace os {

// Transparent huge pages are 2 MiB; only whole ones inside the buffer can be asked for.
void prefer_large_pages(const void* data, std::size_t length) {
  constexpr std::uintptr_t large = 2 << 20;
  auto start = (reinterpret_cast<std::uintptr_t>(data) + large - 1) & ~(large - 1);
  auto end = (reinterpret_cast<std::uintptr_t>(data) + length) & ~(large - 1);
  if (end > start) ::madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}

}  // namespace os
