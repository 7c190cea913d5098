#include "platform/os/process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/os/pipe.hpp"
#include "platform/os/standard_streams.hpp"

extern char** environ;

namespace os {

namespace {

// Owns the spawn attributes and file actions for one start.
class SpawnSetup {
 public:
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions_);
    posix_spawnattr_init(&attr_);
    // The launcher ignores SIGPIPE, and an ignored signal survives exec: give it back.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attr_, &defaults);
    // A worker thread may have signals blocked; the child should not inherit that.
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr_, &none);
    posix_spawnattr_setflags(&attr_, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  }
  ~SpawnSetup() {
    posix_spawnattr_destroy(&attr_);
    posix_spawn_file_actions_destroy(&actions_);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  bool standard_input(int fd) { return posix_spawn_file_actions_adddup2(&actions_, fd, STDIN_FILENO) == 0; }
  bool standard_output(int fd) { return posix_spawn_file_actions_adddup2(&actions_, fd, STDOUT_FILENO) == 0; }
  bool discard_standard_error() {
    return posix_spawn_file_actions_addopen(&actions_, STDERR_FILENO, "/dev/null", O_WRONLY, 0) == 0;
  }

  std::optional<pid_t> spawn(const std::string& program, const std::vector<std::string>& args) {
    // Whatever another library opened without O_CLOEXEC stays ours; runs after the dup2s.
    if (!keep_only_standard_streams(actions_, attr_)) return std::nullopt;
    std::vector<char*> argv;
    argv.reserve(args.size() + 2);
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // glibc reports a failed exec (missing file, not executable) here rather than in the child.
    if (posix_spawnp(&pid, program.c_str(), &actions_, &attr_, argv.data(), environ) != 0) return std::nullopt;
    return pid;
  }

 private:
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attr_;
};

// Moves a descriptor to 3 or above, keeping close-on-exec, so that the dup2 onto 0 in the child
// is a real copy (dup2 of a descriptor onto itself would keep its close-on-exec flag).
bool lift_above_standard_streams(Fd& fd) {
  if (fd.get() > STDERR_FILENO) return true;
  int moved = fcntl(fd.get(), F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  if (moved < 0) return false;
  fd.reset(moved);
  return true;
}

// A pipe to or from a child, both ends close-on-exec: no other child started meanwhile may hold
// them, or the child reading it would never see the end of its input. The end the child gets
// is lifted above the standard streams.
struct ChildPipe {
  Fd read_end;
  Fd write_end;
};
enum class ChildEnd { read, write };

std::optional<ChildPipe> child_pipe(ChildEnd child) {
  int ends[2];
  if (cloexec_pipe(ends) != 0) return std::nullopt;
  ChildPipe pipe{Fd(ends[0]), Fd(ends[1])};
  if (!lift_above_standard_streams(child == ChildEnd::read ? pipe.read_end : pipe.write_end)) return std::nullopt;
  return pipe;
}

ExitStatus decode(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace

std::optional<ExitStatus> run(const std::string& program, const std::vector<std::string>& args) {
  auto pid = start(program, args);
  if (!pid) return std::nullopt;
  return wait_exit(*pid);
}

std::optional<CapturedRun> run_with_output(const std::string& program, const std::vector<std::string>& args) {
  auto pipe = child_pipe(ChildEnd::write);
  if (!pipe) return std::nullopt;
  Fd& read_end = pipe->read_end;
  Fd& write_end = pipe->write_end;

  SpawnSetup setup;
  if (!setup.standard_output(write_end.get()) || !setup.discard_standard_error()) return std::nullopt;
  auto pid = setup.spawn(program, args);
  // The child holds the only writing end: its output ends when it does.
  write_end.reset();
  if (!pid) return std::nullopt;
  std::string output;
  char buffer[4096];
  for (;;) {
    ssize_t n = ::read(read_end.get(), buffer, sizeof buffer);
    if (n > 0) {
      output.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  // After a failed read, a child still writing must not block us: it gets EPIPE instead.
  read_end.reset();
  auto status = wait_exit(*pid);
  if (!status) return std::nullopt;
  return CapturedRun{*status, std::move(output)};
}

std::optional<PipedChild> start_with_input(const std::string& program, const std::vector<std::string>& args) {
  auto pipe = child_pipe(ChildEnd::read);
  if (!pipe) return std::nullopt;

  SpawnSetup setup;
  if (!setup.standard_input(pipe->read_end.get())) return std::nullopt;
  auto pid = setup.spawn(program, args);
  if (!pid) return std::nullopt;
  // read_end closes here: the child holds the only reading end.
  return PipedChild{*pid, std::move(pipe->write_end)};
}

std::optional<pid_t> start(const std::string& program, const std::vector<std::string>& args) {
  SpawnSetup setup;
  return setup.spawn(program, args);
}

std::optional<ExitStatus> wait_exit(pid_t pid) {
  int status = 0;
  for (;;) {
    pid_t r = waitpid(pid, &status, 0);
    if (r == pid) return decode(status);
    if (r < 0 && errno == EINTR) continue;
    return std::nullopt;
  }
}

std::optional<ExitStatus> poll_exit(pid_t pid) {
  int status = 0;
  for (;;) {
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == 0) return std::nullopt;
    if (r == pid) return decode(status);
    if (r < 0 && errno == EINTR) continue;
    return -1;
  }
}

void ignore_sigpipe() {
  struct sigaction action {};
  action.sa_handler = SIG_IGN;
  sigemptyset(&action.sa_mask);
  sigaction(SIGPIPE, &action, nullptr);
}

}  // namespace os
