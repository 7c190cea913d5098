#pragma once
// Work over many files at once: hashing, copying and removing thousands of small files is
// bound by system calls, which several threads make side by side.
#include <cstddef>
#include <functional>

namespace os {

// Threads for file work: the machine's cores, at most 8 (past that the disk and the folder locks
// are what waits).
std::size_t file_workers();

// Calls work(worker, i) for every i below count, on up to `workers` threads (the caller's among
// them), each index exactly once; `worker` (below `workers`) names the thread, for state of its
// own. Returns when every call has returned. `work` must not throw.
void for_each_index(std::size_t count, std::size_t workers,
                    const std::function<void(std::size_t worker, std::size_t index)>& work);

// Calls both, `first` on a thread of its own when one can be had, and returns when both have
// returned. Neither may throw.
void side_by_side(const std::function<void()>& first, const std::function<void()>& second);

}  // namespace os
