// quillmere-launcher: the program entry. Everything else is app::launch.
#include <string>
#include <vector>

#include "main/entry.hpp"
#include "platform/os/process.hpp"

int main(int argc, char** argv) {
  // A child that has gone must turn a write to its pipe into an error, not end the launcher.
  os::ignore_sigpipe();
  const std::vector<std::string> args(argv, argv + argc);
  app::launch(args);
  return 0;
}
