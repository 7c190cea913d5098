#pragma once
// Icon files (.icns): the picture with the most pixels among the PNG entries.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace bundle {

// The bytes of the PNG entry with the most pixels (as its header states them), or nothing when
// the file is not an icon file or holds no PNG entry.
std::optional<std::vector<std::uint8_t>> largest_png(std::span<const std::uint8_t> icns);

}  // namespace bundle
