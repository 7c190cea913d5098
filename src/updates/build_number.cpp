// Nothing else may go into this file: a program that defines launcher_build() itself (a
// hand-off test's launcher of another build) keeps this object out of its link.
#include "updates/build_number.hpp"

namespace updates {

// QUILLMERE_LAUNCHER_BUILD is given by the build (cmake/settings.cmake), never defaulted here.
std::uint64_t launcher_build() { return QUILLMERE_LAUNCHER_BUILD; }

}  // namespace updates
