#pragma once
// Answering with a released file: streamed from disk, never held in memory whole. A request
// with one byte range gets 206 and that range; the body bytes sent are logged per request, so
// what a client fetched can be read from the service's own counts.
#include <httplib.h>

#include <cstddef>
#include <optional>
#include <string>

namespace service {

// One range of a file of `size` bytes, or nothing for an unsatisfiable one.
struct ByteRange {
  std::size_t first = 0;
  std::size_t length = 0;
};
// `request_range` as the library parsed it (first or last may be -1 for open ends).
std::optional<ByteRange> satisfiable(std::pair<ssize_t, ssize_t> request_range, std::size_t size);

// Answers with the `size` bytes of the open file `fd`, which it closes when done: 200 with all
// of them, 206 with one range asked for, 416 when that range lies outside the file. More than
// one range gets the whole file (a server may ignore Range). `name` goes into the log line.
void stream_file(const httplib::Request& req, httplib::Response& res, int fd, std::size_t size,
                 const std::string& name);

}  // namespace service
