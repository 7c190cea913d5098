#pragma once
// Writing a whole buffer to a descriptor, through short writes and interrupted calls.
#include <cstdint>
#include <span>
#include <string_view>

namespace os {

// True once every byte is written; false with errno telling why (EIO when the system wrote
// nothing and gave no reason).
bool write_all(int fd, std::span<const std::uint8_t> bytes);
bool write_all(int fd, std::string_view bytes);

}  // namespace os
