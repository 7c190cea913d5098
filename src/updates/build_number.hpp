#pragma once
// The running launcher's own build number, compiled in.
#include <cstdint>

namespace updates {

// The build tree's QUILLMERE_LAUNCHER_BUILD (cmake/settings.cmake). It lives in a translation
// unit of its own (build_number.cpp) so that a program can be linked with another number, for
// hand-off tests between builds.
std::uint64_t launcher_build();

}  // namespace updates
