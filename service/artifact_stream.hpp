#pragma once
// Answering with a released file: streamed from disk, never held in memory whole.
#include <httplib.h>

#include <cstddef>

namespace service {

// A 200 answer with the `size` bytes of the open file `fd`, which it closes when done.
void stream_file(httplib::Response& res, int fd, std::size_t size);

}  // namespace service
