#include "service/artifact_stream.hpp"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>

namespace service {

namespace {
// Measured against 32 KiB to 4 MiB reads: no size streams faster over loopback; the cost is
// in the encryption and the socket, not in the reads.
constexpr std::size_t chunk_size = 1 << 16;
}  // namespace

std::optional<ByteRange> satisfiable(std::pair<ssize_t, ssize_t> range, std::size_t size) {
  auto [first, last] = range;
  if (size == 0) return std::nullopt;
  if (first < 0) {  // the last `last` bytes
    if (last <= 0) return std::nullopt;
    std::size_t n = std::min(static_cast<std::size_t>(last), size);
    return ByteRange{size - n, n};
  }
  if (static_cast<std::size_t>(first) >= size) return std::nullopt;
  std::size_t end = last < 0 ? size - 1 : std::min(static_cast<std::size_t>(last), size - 1);
  if (end < static_cast<std::size_t>(first)) return std::nullopt;
  return ByteRange{static_cast<std::size_t>(first), end - static_cast<std::size_t>(first) + 1};
}

void stream_file(const httplib::Request& req, httplib::Response& res, int fd, std::size_t size,
                 const std::string& name) {
  res.set_header("Cache-Control", "no-store");
  res.set_header("Accept-Ranges", "bytes");
  // The library cuts the body to req.ranges itself and names the status 206 only when we leave
  // it unset; it neither clamps an end past the file nor refuses a range outside it. So the one
  // range is written back in its clamped form, and anything else is settled here.
  auto& ranges = const_cast<httplib::Request&>(req).ranges;
  if (ranges.size() == 1) {
    auto range = satisfiable(ranges[0], size);
    if (!range) {
      ::close(fd);
      ranges.clear();
      res.status = 416;
      res.set_header("Content-Range", "bytes */" + std::to_string(size));
      std::fprintf(stderr, "quillmere-service: sent 0 body bytes of %s (416)\n", name.c_str());
      return;
    }
    ranges[0] = {static_cast<ssize_t>(range->first), static_cast<ssize_t>(range->first + range->length - 1)};
  } else {
    ranges.clear();
    res.status = 200;
  }
  auto sent = std::make_shared<std::atomic<std::size_t>>(0);
  const bool partial = !ranges.empty();
  res.set_content_provider(
      size, "application/octet-stream",
      [fd, sent](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
        char buffer[chunk_size];
        ssize_t got = ::pread(fd, buffer, std::min(length, sizeof buffer), static_cast<off_t>(offset));
        if (got <= 0 || !sink.write(buffer, static_cast<std::size_t>(got))) return false;
        *sent += static_cast<std::size_t>(got);
        return true;
      },
      [fd, sent, name, partial](bool) {
        ::close(fd);
        std::fprintf(stderr, "quillmere-service: sent %zu body bytes of %s (%d)\n", sent->load(), name.c_str(),
                     partial ? 206 : 200);
      });
}

}  // namespace service
