// quillmere-launcher: the program entry. Everything else is app::launch.
#include <unistd.h>

#include <string>
#include <vector>

#include "main/entry.hpp"
#include "platform/os/process.hpp"

int main(int argc, char** argv) {
  // A child that has gone must turn a write to its pipe into an error, not end the launcher.
  os::ignore_sigpipe();
  {
    const std::vector<std::string> args(argv, argv + argc);
    app::launch(args);
  }
  // The window task has ended, but a job it abandoned and the hub's poll thread may still be
  // inside curl or OpenSSL. A normal exit would run the libraries' at-exit clean-up and the
  // static destructors under them. Nothing of ours is left to flush: the launcher prints
  // nothing, every file it writes is complete (flushed and renamed) before its call returns,
  // and an abandoned job's half-written file is only ever a temporary. So end here, at once.
  _exit(0);
}
