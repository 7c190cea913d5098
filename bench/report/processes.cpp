/*
 * Starts child programs through posix_spawn, waits for them or ends them, and reads figures from
 * /proc. start turns a Launch into an environment, an argument list and file actions, and hands
 * back a pid that wait_for or stop must then reap; run does both steps. Failures come back as -1,
 * 0 or an empty text.
 */
#include "processes.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

extern char** environ;

namespace bench {

pid_t start(const Launch& launch) {
  std::map<std::string, std::string> env;
  for (char** e = environ; *e; ++e) {
    const char* eq = std::strchr(*e, '=');
    if (eq) env[std::string(*e, static_cast<std::size_t>(eq - *e))] = eq + 1;
  }
  for (const auto& [key, value] : launch.env) env[key] = value;
  std::vector<std::string> env_lines;
  for (const auto& [key, value] : env) env_lines.push_back(key + "=" + value);
  std::vector<char*> envp;
  // The pointers reach into env_lines, so they are taken only once that vector has stopped
  // growing.
  for (auto& line : env_lines) envp.push_back(line.data());
  envp.push_back(nullptr);

  std::vector<std::string> args{launch.program};
  args.insert(args.end(), launch.args.begin(), launch.args.end());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  // Close-on-exec keeps the write end out of the child, which would otherwise never see its input
  // end.
  int in[2] = {-1, -1};
  if (launch.input && ::pipe2(in, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (launch.input)
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  else
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // Opened before the change of folder, so a relative output path is resolved from this process's
  // folder.
  posix_spawn_file_actions_addopen(&actions, 1, launch.output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  if (!launch.cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, launch.cwd.c_str());
  pid_t pid = -1;
  const int failed = posix_spawnp(&pid, launch.program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (launch.input) {
    ::close(in[0]);
    // A child that exits without reading its input would otherwise kill this process with SIGPIPE.
    if (!failed) {
      ::signal(SIGPIPE, SIG_IGN);
      [[maybe_unused]] auto n = ::write(in[1], launch.input->data(), launch.input->size());
    }
    ::close(in[1]);
  }
  return failed ? -1 : pid;
}

int wait_for(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  // A child ended by SIGTERM, signal 15, gives 143.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int run(const Launch& launch) {
  const pid_t pid = start(launch);
  return pid < 0 ? -1 : wait_for(pid);
}

void stop(pid_t pid) {
  // kill takes 0 or a negative pid as a group of processes.
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  wait_for(pid);
}

std::int64_t monotonic_ns() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

long status_kib(pid_t pid, const char* field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  // The colon stops a field from matching a longer name; from "VmRSS: 5120 kB" atol reads 5120.
  const std::string prefix = std::string(field) + ":";
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with(prefix)) return std::atol(line.c_str() + prefix.size());
  }
  return 0;
}

std::string read_text(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace bench
