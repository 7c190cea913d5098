// quillmere-release COMMAND ...: see service/release_tool.hpp.
#include <string>
#include <vector>

#include "service/release_tool.hpp"

// Drops the program's name; the tool's return value becomes the exit status.
int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return service::run_release_tool(args);
}
