#pragma once
// Starting the programs the report measures, with their own environment, folder and input.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace bench {

struct Launch {
  std::string program;
  std::vector<std::string> args;
  std::map<std::string, std::string> env;  // set on top of this process's environment
  std::filesystem::path cwd;                // empty: this process's
  std::optional<std::string> input;         // written to its standard input, then closed
  std::filesystem::path output = "/dev/null";  // standard output and error
};

// Starts the program; -1 when it cannot be started.
pid_t start(const Launch& launch);
// Its exit status (128 + signal when killed).
int wait_for(pid_t pid);
// Runs it to its end; its exit status.
int run(const Launch& launch);
// Sends SIGTERM and waits.
void stop(pid_t pid);

// CLOCK_MONOTONIC in nanoseconds, comparable with the probe's figures.
std::int64_t monotonic_ns();

// A field of /proc/<pid>/status in KiB ("VmRSS", "VmHWM"); 0 when it cannot be read.
long status_kib(pid_t pid, const char* field);

std::string read_text(const std::filesystem::path& file);

}  // namespace bench
