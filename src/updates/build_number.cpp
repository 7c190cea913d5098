// Nothing else may go into this file: a program that defines launcher_build() itself (a
// hand-off test's launcher of another build) keeps this object out of its link.
#include "updates/build_number.hpp"

#ifndef QUILLMERE_LAUNCHER_BUILD
#define QUILLMERE_LAUNCHER_BUILD 16
#endif

namespace updates {

std::uint64_t launcher_build() { return QUILLMERE_LAUNCHER_BUILD; }

}  // namespace updates
