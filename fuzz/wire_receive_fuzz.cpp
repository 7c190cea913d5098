// The ticket line a launcher or the game reads from its standard input.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "fuzz_support.hpp"
#include "quillmere/wire/wire.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quillmere::wire;
  // The first byte picks the limit, so the cap is tried at many sizes and not only at 1,024.
  std::size_t limit = 1024;
  if (size > 0) {
    if (data[0] != 0) limit = data[0] * std::size_t{5};
    ++data;
    --size;
  }
  const std::string_view input = fuzz::text_of(data, size);

  int fd = ::memfd_create("ticket", MFD_CLOEXEC);
  fuzz::require(fd >= 0, "memfd");
  fuzz::require(::write(fd, data, size) == static_cast<ssize_t>(size) && ::lseek(fd, 0, SEEK_SET) == 0, "memfd write");
  auto got = receive(fd, limit);
  auto consumed = static_cast<std::size_t>(::lseek(fd, 0, SEEK_CUR));
  ::close(fd);

  // Never a byte past the line or past the limit: the next reader of the pipe finds the rest.
  const std::size_t newline = input.substr(0, limit).find('\n');
  if (newline != std::string_view::npos)
    fuzz::require(consumed == newline + 1, "reads exactly through the first line feed");
  else
    fuzz::require(consumed == std::min(limit, size) && !got && got.error().kind == Error::Kind::end_of_input,
                  "no line feed within the limit is the end-of-input error");

  if (got) {
    // A received ticket goes on to the next process unchanged.
    auto again = parse(to_json(*got));
    fuzz::require(again && *again == *got, "a received ticket survives being sent on");
    fuzz::require(to_json(*got).find('\n') == std::string::npos, "the written record is one line");
  }
  return 0;
}
