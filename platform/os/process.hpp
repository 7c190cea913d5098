#pragma once
// Child processes, started directly (never through a shell) with an argument vector. `program`
// is a path, or a bare name (no "/") looked up in PATH. Every child starts with SIGPIPE at its
// default disposition, no blocked signals and only descriptors 0, 1 and 2 open; environment
// and working directory are inherited.
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/os/fd.hpp"

namespace os {

// The status of a child that ended: its exit code, or 128 + the signal that ended it.
using ExitStatus = int;

// Runs the program with inherited standard streams and waits for it. Nothing when it could not
// be started.
std::optional<ExitStatus> run(const std::string& program, const std::vector<std::string>& args);

struct CapturedRun {
  ExitStatus status;
  std::string output;  // everything the child wrote to its standard output
};

// Runs the program with its standard output captured, its standard error sent to /dev/null
// (a warning there is no part of the value) and standard input inherited, and waits for it.
// Nothing when it could not be started.
std::optional<CapturedRun> run_with_output(const std::string& program, const std::vector<std::string>& args);

struct PipedChild {
  pid_t pid;
  Fd input;  // the writing end of the child's standard input; close it to end that input
};

// Starts the program with a new pipe as its standard input, other streams inherited, without
// waiting. The child holds the only reading end, so writes fail (EPIPE) once it has gone.
std::optional<PipedChild> start_with_input(const std::string& program, const std::vector<std::string>& args);

// Starts the program with inherited standard streams, without waiting.
std::optional<pid_t> start(const std::string& program, const std::vector<std::string>& args);

// Waits for a child started above to end. Nothing when `pid` is not a child of ours.
std::optional<ExitStatus> wait_exit(pid_t pid);

// Looks, without waiting, whether a child started above has ended: nothing while it runs, its
// status once it has ended (collected then, like wait_exit), -1 when `pid` is not a child of ours.
std::optional<ExitStatus> poll_exit(pid_t pid);

// The path of the running executable.
std::optional<std::filesystem::path> executable_path();

// Writes to a closed pipe then fail with EPIPE instead of ending the process. Children get
// the default back (see above).
void ignore_sigpipe();

}  // namespace os
