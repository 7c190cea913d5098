#pragma once
// A FIFO placed where a reader expects a regular file: an ordinary open of it waits for a writer
// forever. The watch lets a reader that does wait go on again, so the test fails instead of hanging.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <utility>

#include <gtest/gtest.h>

namespace test_support {

// Runs `read` on a thread of its own and gives its result. When it has not returned within the
// limit it is waiting on the FIFO at `fifo`: the test fails, and a writer that comes and goes
// ends the wait (the reader then sees an empty file).
template <typename Read>
auto without_waiting_on(const std::filesystem::path& fifo, Read read,
                        std::chrono::seconds limit = std::chrono::seconds(20)) {
  auto answer = std::async(std::launch::async, std::move(read));
  if (answer.wait_for(limit) != std::future_status::ready) {
    ADD_FAILURE() << "waited on the FIFO at " << fifo;
    int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (writer >= 0) ::close(writer);
  }
  return answer.get();
}

}  // namespace test_support
