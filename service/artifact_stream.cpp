#include "service/artifact_stream.hpp"

#include <unistd.h>

#include <algorithm>

namespace service {

namespace {
// Measured against 32 KiB to 4 MiB reads: no size streams faster over loopback; the cost is
// in the encryption and the socket, not in the reads.
constexpr std::size_t chunk_size = 1 << 16;
}  // namespace

void stream_file(httplib::Response& res, int fd, std::size_t size) {
  res.status = 200;
  res.set_header("Cache-Control", "no-store");
  res.set_content_provider(
      size, "application/octet-stream",
      [fd](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
        char buffer[chunk_size];
        ssize_t got = ::pread(fd, buffer, std::min(length, sizeof buffer), static_cast<off_t>(offset));
        return got > 0 && sink.write(buffer, static_cast<std::size_t>(got));
      },
      [fd](bool) { ::close(fd); });
}

}  // namespace service
