#pragma once
// The processes of an end-to-end run: each program started in a process group of its own with an
// environment built here (nothing of the test's own leaks in), and a sweep that ends whatever a
// player's session left behind. The test process adopts orphans (child subreaper), so a launcher
// that a finished launcher started can still be waited for.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

struct Program {
  std::string path;
  std::vector<std::string> args;
  std::vector<std::string> environment;  // NAME=value, the whole environment
  std::filesystem::path output;          // standard output and error go here (appended)
  // Run with a player's rights: when the test runs as root, the program and everything it starts
  // lose the capabilities that ignore file permissions.
  bool as_player = false;
};

// Starts the program; nothing when it could not be started.
std::optional<pid_t> start(const Program& program);

// Makes this process the reaper of its orphaned descendants.
void adopt_orphans();

// A process as a test sees it: running, or ended with an exit code (128 + signal when killed).
class Watched {
 public:
  explicit Watched(pid_t pid) : pid_(pid) {}
  pid_t pid() const { return pid_; }
  bool running();
  std::optional<int> status() const { return status_; }
  // Waits until the process has ended, up to `limit`.
  bool ends_within(std::chrono::milliseconds limit);

 private:
  pid_t pid_;
  std::optional<int> status_;
};

// The processes whose environment holds exactly this entry (for example HOME=...).
std::vector<pid_t> processes_with(const std::string& entry);

// The path of a process's executable, empty when it cannot be read.
std::filesystem::path executable_of(pid_t pid);

// Kills every process whose environment holds `entry` until none is left, and reaps what was
// ours.
void sweep(const std::string& entry);

// Reaps ended children without waiting.
void reap_ended();

}  // namespace e2e
