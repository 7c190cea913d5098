#pragma once
// The "Quillmere" wordmark: quill-pen letters in gold and cream on a transparent ground.
#include "raster.hpp"

namespace artgen {

constexpr int wordmark_width = 1100, wordmark_height = 440;

Layer paint_wordmark();

}  // namespace artgen
