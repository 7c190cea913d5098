#pragma once
// Hints to the memory system about large buffers.
#include <cstddef>

namespace os {

// Asks for large pages under the buffer, where the system has them for ordinary memory: a
// fresh buffer filled from the network then takes far fewer page faults. Only a hint.
void prefer_large_pages(const void* data, std::size_t length);

}  // namespace os
