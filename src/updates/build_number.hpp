#pragma once
// The running launcher's own build number, compiled in.
#include <cstdint>

namespace updates {

// 16 for this launcher. It lives in a translation unit of its own (build_number.cpp) so that a
// program can be linked with another number, for hand-off tests between builds.
std::uint64_t launcher_build();

}  // namespace updates
