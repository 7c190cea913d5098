/*
 * Compares the newest cached release's launcher build with this one's and tries the installed
 * bundle before the stand-alone executable; a false result leaves this launcher running.
 */
#include "updates/delegate.hpp"

#include "platform/os/process.hpp"
#include "updates/build_number.hpp"
#include "updates/bundles/paths.hpp"

namespace updates {

bool delegate(const Settings& settings, const macos::Host& host) {
  auto install_root = root();
  if (!install_root) return false;
  auto release = latest(*install_root, settings);
  if (!release) return false;
  const auto standalone = artifact_path(release->launcher, *install_root);
  const std::uint64_t own = launcher_build();
  if (release->launcher_build < own) return false;

  const auto running = host.running_executable();
  const bool newer = release->launcher_build > own;
  // With equal builds only the stand-alone copy goes on to look for a bundle. The same_file test
  // on the bundle keeps a launcher from starting itself again.
  if (newer || (running && macos::same_file(*running, standalone))) {
    if (auto bundle = macos::installed(*release, settings, host); bundle && running && !macos::same_file(*bundle, *running))
      return os::start(bundle->native(), {}).has_value();
  }
  if (newer && intact(release->launcher, standalone)) return os::start(standalone.native(), {}).has_value();
  return false;
}

}  // namespace updates
