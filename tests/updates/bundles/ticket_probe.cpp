// Started by the game start tests in place of the game: reads the ticket line from standard
// input the way the game does, checks that the input ends after it, and writes what it saw to
// the file named by its first argument: the user name, the ticket, "end" or "more", and the
// remaining arguments.
#include <unistd.h>

#include <fstream>
#include <string>

#include "quillmere/wire/wire.hpp"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  auto ticket = quillmere::wire::receive(STDIN_FILENO, 1024);
  char extra = 0;
  bool ended = ::read(STDIN_FILENO, &extra, 1) == 0;
  std::ofstream report(argv[1]);
  if (!ticket) {
    report << "no ticket\n";
    return 1;
  }
  report << ticket->username << "\n" << ticket->ticket << "\n" << (ended ? "end" : "more") << "\n";
  for (int i = 2; i < argc; ++i) report << argv[i] << "\n";
  return 0;
}
