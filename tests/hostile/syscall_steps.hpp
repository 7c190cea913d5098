#pragma once
// Runs a program under ptrace and counts its file-system steps: every system call, in any of
// its threads, that would change the disk (creating, writing, flushing, renaming, removing,
// changing modes or times). It can kill the program with SIGKILL just before a chosen step, so
// that the step and everything after it never happen.
#include <string>
#include <vector>

namespace hostile {

struct StepRun {
  bool killed = false;   // stopped before step `kill_before`
  int steps = 0;         // steps taken (all of them when the program was not killed)
  int exit_status = -1;  // exit code when it ended by itself
  std::string output;    // its standard output
};

// Runs `argv` with `env` as its whole environment. kill_before = 0 never kills. A traced program
// cannot use ptrace itself (LeakSanitizer does, at exit).
StepRun run_counting_steps(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                           int kill_before);

// The same program run to its end without tracing: its exit status and standard output.
StepRun run_untraced(const std::vector<std::string>& argv, const std::vector<std::string>& env);

}  // namespace hostile
