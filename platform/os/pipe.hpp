#pragma once
// Pipes for talking to children: both ends closed on exec, so that no other child started
// meanwhile holds an end and keeps the pipe from ending.
namespace os {

// Fills `ends` (reading end first) like pipe(); 0, or -1 with errno set and nothing left open.
int cloexec_pipe(int ends[2]);

}  // namespace os
