#pragma once
// A download's pace in words, for the line under its progress bar.
#include <string>

namespace screen {

// "6.8 MB/s, 14 s left" (decimal units, as the Finder counts); only the speed while the time
// left is not known, nothing while the speed is not.
std::string pace_text(double bytes_per_second, double seconds_left);

}  // namespace screen
