#pragma once
// The window size: the defaults, unless a screenshot run asks for another with a second
// argument WIDTHxHEIGHT within 640..3840 by 400..2160.
#include <cstdint>
#include <span>
#include <string>

namespace front {

struct WindowSize {
  std::int32_t width;
  std::int32_t height;
  bool operator==(const WindowSize&) const = default;
};

// `args` is the whole argument list, the program name first.
WindowSize window_size(std::span<const std::string> args, std::int32_t default_width, std::int32_t default_height);
WindowSize window_size(int argc, const char* const* argv, std::int32_t default_width, std::int32_t default_height);

}  // namespace front
