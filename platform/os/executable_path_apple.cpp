#include <mach-o/dyld.h>
#include <stdlib.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/os/process.hpp"

namespace os {

std::optional<std::filesystem::path> executable_path() {
  std::vector<char> buffer(1024);
  auto size = static_cast<std::uint32_t>(buffer.size());
  if (_NSGetExecutablePath(buffer.data(), &size) != 0) {
    // Too small: `size` now says how much is needed.
    buffer.resize(size);
    if (_NSGetExecutablePath(buffer.data(), &size) != 0) return std::nullopt;
  }
  // The path the program was started by may go through symbolic links or hold "..": the
  // bundle checks compare real paths.
  std::unique_ptr<char, decltype(&::free)> real(::realpath(buffer.data(), nullptr), &::free);
  if (real) return std::filesystem::path(real.get());
  // The file is gone (removed under the running program): the path it was started from is
  // still the answer, as far as it can be made plain without the disk.
  std::filesystem::path started(buffer.data());
  if (!started.is_absolute()) return std::nullopt;
  return started.lexically_normal();
}

}  // namespace os
