// delta_job ORIGIN USERNAME TICKET: the launcher's update sequence for a signed-in player in the
// HOME it was given, as the launcher's worker thread runs it. Prints each progress fraction of
// the game download ("progress 0.25") as it comes, so the report can cut the run where it
// wants, and at the end "Ready" or the error text.
#include <cstdio>
#include <string>
#include <thread>
#include <variant>

#include "platform/os/process.hpp"
#include "platform/settings.hpp"
#include "texts.hpp"
#include "jobs/job.hpp"
#include "jobs/run.hpp"

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  os::ignore_sigpipe();
  Settings settings = build_settings();
  settings.service_origin = argv[1];
  settings.signin_origin = argv[1];
  auto [events, receiver] = channel::make<updates::Event>();
  std::string said;
  std::thread job([&, events = std::move(events)] {
    auto outcome = updates::run(updates::Resume{{argv[2], argv[3]}}, events, settings);
    said = !outcome ? outcome.error() : std::holds_alternative<updates::Ready>(*outcome) ? "Ready" : "another end";
  });
  for (;;) {
    auto next = receiver.try_recv();
    if (auto* event = std::get_if<updates::Event>(&next)) {
      if (auto* p = std::get_if<updates::Progress>(event); p && p->label == texts::label_downloading_quillmere) {
        std::printf("progress %.4f\n", static_cast<double>(p->fraction));
        std::fflush(stdout);
      }
    } else if (std::holds_alternative<channel::Disconnected>(next)) {
      break;
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  job.join();
  std::printf("%s\n", said.c_str());
  return said == "Ready" ? 0 : 1;
}
