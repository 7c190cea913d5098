#pragma once
// The body of every job: sign-in or log-out, then the update sequence that decides whether the
// launcher is replaced, installs the game and ends in Ready.
#include <filesystem>
#include <functional>
#include <optional>

#include "platform/os/process.hpp"
#include "platform/result.hpp"
#include "platform/settings.hpp"
#include "jobs/job.hpp"

namespace updates {

// The path of the running program's executable; nothing when it cannot be told.
using ExecutablePath = std::function<std::optional<std::filesystem::path>()>;

// Runs the job to its final event (LoggedOut, Quit or Ready) or to the text that ends it; the
// events on the way go out through `events`, whose failed sends are ignored. `running` says where
// this program's executable is, to tell whether it is the launcher's cached copy.
Result<Event> run(Input input, const Events& events, const Settings& settings,
                  const ExecutablePath& running = os::executable_path);

}  // namespace updates
