#pragma once
// The launcher's own upgrade: the bundle "Quillmere Launcher.app" of a release installed in an
// Applications folder and started with the signed-in player; the installed one found again.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/http.hpp"
#include "platform/result.hpp"
#include "platform/settings.hpp"
#include "quillmere/wire/wire.hpp"
#include "updates/artifact.hpp"
#include "updates/bundles/tools.hpp"
#include "updates/manifest.hpp"

namespace updates::macos {

// What the upgrade reaches outside the bundles themselves. The defaults are the real ones;
// tests put a temporary folder in place of /Applications and can make a step fail.
struct Host {
  std::filesystem::path system_applications = "/Applications";
  std::function<std::optional<std::filesystem::path>()> running_executable;  // default: os::executable_path
  std::function<Result<void, ToolError>(const std::filesystem::path&, const std::filesystem::path&, unsigned)> rename;
  std::function<Result<void>(const std::filesystem::path&, const std::vector<std::string>&,
                             const quillmere::wire::GameTicket&)>
      start;  // default: updates::start
  Host();
};

// The main executable of "Quillmere Launcher.app" in the user's or the system's Applications
// folder (in that order) that is valid for the release's launcher build and matches its
// mac_executable; nothing without HOME or mac_executable.
std::optional<std::filesystem::path> installed(const Release& release, const Settings& settings,
                                               const Host& host = Host());

// Installs the release's launcher bundle (unless a valid one is there) and starts it with
// "--resume" and the ticket. Success once the new launcher runs and has the ticket.
Result<void> upgrade(const Release& release, const net::ServiceClient& client, const quillmere::wire::GameTicket& ticket,
                     const Events& events, const Settings& settings, const Host& host = Host());

}  // namespace updates::macos
