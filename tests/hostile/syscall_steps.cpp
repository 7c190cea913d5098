#include "syscall_steps.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <stdexcept>

#if !defined(__x86_64__)
#error "the step counter reads x86-64 system call registers"
#endif

namespace hostile {

namespace {

bool writes_a_file(pid_t tid, unsigned long long fd) {
  // Writes to sockets and pipes are traffic, not steps on the disk.
  std::error_code ec;
  auto target = std::filesystem::read_symlink("/proc/" + std::to_string(tid) + "/fd/" + std::to_string(fd), ec);
  if (ec) return true;
  const std::string name = target.string();
  return !(name.starts_with("socket:") || name.starts_with("pipe:") || name.starts_with("anon_inode:") ||
           name == "/dev/null");
}

bool opens_for_change(unsigned long long flags) { return (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) != 0; }

bool is_step(pid_t tid, const user_regs_struct& r) {
  switch (r.orig_rax) {
    case SYS_write:
    case SYS_pwrite64:
    case SYS_writev:
    case SYS_pwritev:
    case SYS_pwritev2:
    case SYS_fsync:
    case SYS_fdatasync:
    case SYS_ftruncate:
    case SYS_fallocate:
    case SYS_fchmod:
    case SYS_fchown:
    case SYS_fsetxattr:
      return writes_a_file(tid, r.rdi);
    case SYS_open:
      return opens_for_change(r.rsi);
    case SYS_openat:
      return opens_for_change(r.rdx);
    case SYS_openat2:
    case SYS_creat:
    case SYS_rename:
    case SYS_renameat:
    case SYS_renameat2:
    case SYS_mkdir:
    case SYS_mkdirat:
    case SYS_rmdir:
    case SYS_unlink:
    case SYS_unlinkat:
    case SYS_link:
    case SYS_linkat:
    case SYS_symlink:
    case SYS_symlinkat:
    case SYS_chmod:
    case SYS_fchmodat:
    case SYS_chown:
    case SYS_lchown:
    case SYS_fchownat:
    case SYS_truncate:
    case SYS_utime:
    case SYS_utimes:
    case SYS_utimensat:
    case SYS_futimesat:
    case SYS_copy_file_range:
    case SYS_setxattr:
    case SYS_lsetxattr:
    case SYS_removexattr:
    case SYS_lremovexattr:
    case SYS_fremovexattr:
      return true;
    default:
      return false;
  }
}

std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> out;
  for (auto& t : texts) out.push_back(t.data());
  out.push_back(nullptr);
  return out;
}

// Starts the program with its standard output in an unlinked temporary file; with `traced`, it
// stops at its exec under our ptrace.
pid_t spawn(const std::vector<std::string>& argv_in, const std::vector<std::string>& env_in, bool traced, int& out) {
  // Everything the child needs is made before fork: afterwards it only makes system calls.
  std::vector<std::string> argv_text = argv_in, env_text = env_in;
  std::vector<char*> argv = pointers(argv_text), envp = pointers(env_text);
  char out_name[] = "/tmp/quillmere-steps-XXXXXX";
  out = ::mkstemp(out_name);
  if (out < 0) throw std::runtime_error("mkstemp");
  ::unlink(out_name);
  pid_t child = ::fork();
  if (child == 0) {
    ::dup2(out, STDOUT_FILENO);
    if (traced) ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  if (child < 0) throw std::runtime_error("fork");
  return child;
}

std::string output_of(int out) {
  std::string text;
  ::lseek(out, 0, SEEK_SET);
  char buffer[4096];
  for (ssize_t n; (n = ::read(out, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  ::close(out);
  return text;
}

}  // namespace

StepRun run_untraced(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  int out = -1;
  pid_t child = spawn(argv, env, false, out);
  StepRun run;
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) run.exit_status = WEXITSTATUS(status);
  run.output = output_of(out);
  return run;
}

StepRun run_counting_steps(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                           int kill_before) {
  int out = -1;
  pid_t child = spawn(argv, env, true, out);
  StepRun run;
  int status = 0;
  ::waitpid(child, &status, 0);  // stopped at its exec
  ::ptrace(PTRACE_SETOPTIONS, child, nullptr,
           PTRACE_O_TRACESYSGOOD | PTRACE_O_TRACECLONE | PTRACE_O_EXITKILL);
  ::ptrace(PTRACE_SYSCALL, child, nullptr, nullptr);

  for (;;) {
    pid_t tid = ::waitpid(-1, &status, __WALL);
    if (tid < 0) {
      if (errno == EINTR) continue;
      break;  // no traced task is left
    }
    if (WIFEXITED(status) || WIFSIGNALED(status)) {
      if (tid == child && WIFEXITED(status)) run.exit_status = WEXITSTATUS(status);
      continue;
    }
    if (!WIFSTOPPED(status)) continue;
    int signal = WSTOPSIG(status);
    int deliver = 0;
    if (signal == (SIGTRAP | 0x80)) {
      user_regs_struct regs{};
      ::ptrace(PTRACE_GETREGS, tid, nullptr, &regs);
      const bool entering = static_cast<long long>(regs.rax) == -ENOSYS;
      if (entering && !run.killed && is_step(tid, regs)) {
        if (++run.steps == kill_before) {
          run.killed = true;
          --run.steps;  // this one never happens
          ::kill(child, SIGKILL);
          continue;
        }
      }
    } else if (signal == SIGTRAP && (status >> 16) == PTRACE_EVENT_CLONE) {
      // The new thread is traced from its first instruction and reports its own stops.
    } else if (signal == SIGSTOP) {
      // Each new thread starts with one; nothing else here sends it.
    } else if (signal != SIGTRAP) {
      deliver = signal;
    }
    ::ptrace(PTRACE_SYSCALL, tid, nullptr, reinterpret_cast<void*>(static_cast<long>(deliver)));
  }

  run.output = output_of(out);
  return run;
}

}  // namespace hostile
