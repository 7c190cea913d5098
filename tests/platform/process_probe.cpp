// A child for the process tests: reports what it inherited through its exit code or a file.
#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/os/process.hpp"
#include "quillmere/wire/wire.hpp"

namespace {

// 0 when SIGPIPE would end this process: default disposition and not blocked.
int sigpipe_default() {
  struct sigaction current {};
  sigaction(SIGPIPE, nullptr, &current);
  sigset_t blocked;
  sigprocmask(SIG_BLOCK, nullptr, &blocked);
  return current.sa_handler == SIG_DFL && !sigismember(&blocked, SIGPIPE) ? 0 : 10;
}

// 0 when only 0, 1 and 2 are open (besides the listing's own descriptor).
int only_standard_streams() {
  DIR* dir = opendir("/proc/self/fd");
  if (!dir) return 20;
  int extra = 0;
  while (dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    int fd = std::atoi(entry->d_name);
    if (fd > 2 && fd != dirfd(dir)) ++extra;
  }
  closedir(dir);
  return extra == 0 ? 0 : 21;
}

// Receives one ticket, then checks the input has ended; writes "username ticket" to `out`.
int echo_ticket(const char* out) {
  auto ticket = quillmere::wire::receive(STDIN_FILENO, 1024);
  if (!ticket) return 30 + static_cast<int>(ticket.error().kind);
  char c;
  if (read(STDIN_FILENO, &c, 1) != 0) return 39;
  std::ofstream(out) << ticket->username << ' ' << ticket->ticket;
  return 0;
}

// Waits for the end of standard input, then writes its own executable path to `out`.
int report_executable(const char* out) {
  char c;
  while (read(STDIN_FILENO, &c, 1) > 0) {
  }
  auto path = os::executable_path();
  if (!path) return 40;
  std::ofstream(out) << path->string();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  std::string mode = argv[1];
  if (mode == "sigpipe") return sigpipe_default();
  if (mode == "fds") return only_standard_streams();
  if (mode == "echo" && argc == 3) return echo_ticket(argv[2]);
  if (mode == "exe" && argc == 3) return report_executable(argv[2]);
  return 2;
}
