#pragma once
// The development game service for the launcher runs: a data folder whose release carries a
// game bundle of about `size` bytes zipped, the service on the build's own port, and a player's
// ticket line from the sign-in site.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace bench {

struct DevRelease {
  std::filesystem::path data;
  std::uint64_t game_zip_size = 0;  // the artifact the launcher downloads
  std::uint64_t revision = 1;
};

// Publishes a release whose zipped game bundle is just under `size` bytes (random, so it does
// not compress); nothing when a release tool step fails.
std::optional<DevRelease> publish_release(const std::filesystem::path& work, std::uint64_t size);

// Starts quillmere-service on the build's development port; -1 when it does not come up.
pid_t start_service(const DevRelease& release, const std::filesystem::path& log);

// Registers a fresh player and exchanges its one-time code: the GameTicket line, or nothing.
std::optional<std::string> ticket_line(const std::string& username);

}  // namespace bench
