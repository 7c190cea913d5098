// The update job as a program of its own, for the crash tests: runs the update sequence for a
// signed-in player against the service at argv[1] in the HOME it was given, and prints how it
// ended ("Ready", "Quit" or the error text).
#include <cstdio>
#include <string>
#include <variant>

#include "platform/os/process.hpp"
#include "platform/settings.hpp"
#include "jobs/run.hpp"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  os::ignore_sigpipe();  // as the launcher does: a new launcher that left early is an error, not our end
  Settings settings = build_settings();
  settings.service_origin = argv[1];
  settings.signin_origin = argv[1];
  auto [events, receiver] = channel::make<updates::Event>();
  auto outcome = updates::run(updates::Resume{{"Merlin_7", std::string(64, 'a')}}, events, settings);
  std::string said = !outcome ? outcome.error()
                     : std::holds_alternative<updates::Ready>(*outcome) ? "Ready"
                     : std::holds_alternative<updates::Quit>(*outcome)  ? "Quit"
                                                                        : "another final event";
  std::fputs(said.c_str(), stdout);
  return outcome ? 0 : 1;
}
