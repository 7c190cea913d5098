#include "processes.hpp"
#include "support/files.hpp"

#include <fcntl.h>
#include <linux/capability.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <thread>

namespace e2e {

using support::read_all;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> out;
  for (auto& t : texts) out.push_back(t.data());
  out.push_back(nullptr);
  return out;
}

int decode(int raw) { return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw); }

// The state letter of /proc/<pid>/stat ('Z' for a zombie), or 0 when there is no such process.
char state_of(pid_t pid) {
  const std::string stat = read_all("/proc/" + std::to_string(pid) + "/stat");
  const auto close = stat.rfind(')');
  return close == std::string::npos || close + 2 >= stat.size() ? 0 : stat[close + 2];
}

}  // namespace

std::optional<pid_t> start(const Program& program) {
  // Everything the child needs is made before fork: after it only async-signal-safe calls.
  std::vector<std::string> argv_texts{program.path};
  argv_texts.insert(argv_texts.end(), program.args.begin(), program.args.end());
  std::vector<std::string> env_texts = program.environment;
  auto argv = pointers(argv_texts);
  auto envp = pointers(env_texts);
  const int out = ::open(program.output.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (out < 0 || in < 0) {
    if (out >= 0) ::close(out);
    if (in >= 0) ::close(in);
    return std::nullopt;
  }
  const bool drop_rights = program.as_player && ::geteuid() == 0;

  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setpgid(0, 0);
    // A test that dies without its teardown takes its own children with it.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0);
    ::dup2(in, STDIN_FILENO);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(out, STDERR_FILENO);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::signal(SIGPIPE, SIG_DFL);
    if (drop_rights) {
      // Root keeps only what its bounding set allows across exec.
      for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER, CAP_LINUX_IMMUTABLE})
        if (::prctl(PR_CAPBSET_DROP, cap, 0, 0, 0) != 0) ::_exit(126);
    }
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(out);
  ::close(in);
  if (pid < 0) return std::nullopt;
  ::setpgid(pid, pid);  // also from here, so the group exists before anyone signals it
  return pid;
}

void adopt_orphans() { ::prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0); }

bool Watched::running() {
  if (pid_ <= 0 && !status_) status_ = -1;  // never started
  if (status_) return false;
  int raw = 0;
  const pid_t got = ::waitpid(pid_, &raw, WNOHANG);
  if (got == pid_) {
    status_ = decode(raw);
    return false;
  }
  if (got == 0) return true;
  // Not (yet) our child: a launcher started by a launcher that still runs.
  const char state = state_of(pid_);
  if (state != 0 && state != 'Z') return true;
  status_ = -1;  // ended where we could not see its status
  return false;
}

bool Watched::ends_within(std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (running()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

std::vector<pid_t> processes_with(const std::string& entry) {
  std::vector<pid_t> found;
  std::error_code ec;
  for (const auto& item : fs::directory_iterator("/proc", ec)) {
    const std::string name = item.path().filename();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    const pid_t pid = std::stoi(name);
    if (pid == ::getpid() || state_of(pid) == 'Z') continue;
    const std::string env = read_all(item.path() / "environ");
    std::size_t at = 0;
    while (at < env.size()) {
      const std::size_t end = env.find('\0', at);
      const std::size_t stop = end == std::string::npos ? env.size() : end;
      if (env.compare(at, stop - at, entry) == 0) {
        found.push_back(pid);
        break;
      }
      at = stop + 1;
    }
  }
  return found;
}

fs::path executable_of(pid_t pid) {
  std::error_code ec;
  auto target = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec);
  return ec ? fs::path() : target;
}

void reap_ended() {
  int raw = 0;
  while (::waitpid(-1, &raw, WNOHANG) > 0) {
  }
}

void sweep(const std::string& entry) {
  for (int round = 0; round < 100; ++round) {
    const auto left = processes_with(entry);
    if (left.empty()) break;
    for (pid_t pid : left) ::kill(pid, SIGKILL);
    std::this_thread::sleep_for(50ms);
    reap_ended();
  }
  reap_ended();
}

}  // namespace e2e
