#include "platform/os/pages.hpp"

namespace os {

// macOS offers no large pages for ordinary memory; its 16 KiB pages fault a quarter as often.
void prefer_large_pages(const void*, std::size_t) {}

}  // namespace os
