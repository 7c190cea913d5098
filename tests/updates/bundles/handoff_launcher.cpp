// A launcher without its window, for hand-off tests between builds: linked with the build
// number given at compile time, it takes the ticket handed over with "--resume" as the
// launcher does (the same code), runs the update sequence with it and writes what happened
// to HOME/handoff-<build>: its build, where it ran from, the events and the final outcome.
// The service origin comes from HANDOFF_SERVICE_ORIGIN, the one setting a test must choose.
#include <cstdlib>
#include <fstream>
#include <string>
#include <variant>

#include "main/handover.hpp"
#include "platform/os/process.hpp"
#include "platform/settings.hpp"
#include "updates/build_number.hpp"
#include "jobs/job.hpp"
#include "jobs/run.hpp"

namespace {

std::string describe(const updates::Event& event) {
  return std::visit(
      [](const auto& e) -> std::string {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, updates::Progress>) return std::string("Progress ") + e.label;
        if constexpr (std::is_same_v<E, updates::Notice>) return std::string("Notice ") + e.text;
        if constexpr (std::is_same_v<E, updates::Failed>) return std::string("Failed ") + e.text;
        if constexpr (std::is_same_v<E, updates::Quit>) return "Quit";
        if constexpr (std::is_same_v<E, updates::Ready>) return "Ready " + e.ticket.username + " " + e.version;
        return "Other";
      },
      static_cast<const updates::Event::variant&>(event));
}

}  // namespace

int main(int argc, char** argv) {
  os::ignore_sigpipe();
  const char* home = std::getenv("HOME");
  const char* origin = std::getenv("HANDOFF_SERVICE_ORIGIN");
  if (!home || !origin) return 2;
  const std::string build = std::to_string(updates::launcher_build());
  const std::string report_path = std::string(home) + "/handoff-" + build;
  std::string report = "build " + build + "\n";
  auto running = os::executable_path();
  report += "running " + (running ? running->string() : std::string("?")) + "\n";

  if (auto ticket = app::handed_over_ticket(argc > 1 ? argv[1] : ""); !ticket) {
    report += "no ticket\n";
  } else {
    Settings settings = build_settings();
    settings.service_origin = origin;
    auto [events, received] = channel::make<updates::Event>();
    auto outcome = updates::run(updates::Resume{*ticket}, events, settings);
    for (auto next = received.try_recv(); std::holds_alternative<updates::Event>(next); next = received.try_recv())
      report += describe(std::get<updates::Event>(next)) + "\n";
    report += outcome ? describe(*outcome) : std::string("Failed ") + outcome.error();
    report += "\n";
  }
  std::ofstream(report_path + ".part") << report;
  std::rename((report_path + ".part").c_str(), report_path.c_str());
  return 0;
}
