/*
 * Looks HOME up afresh on each call and leaves it to the caller to find out whether that folder
 * exists.
 */
#include "updates/home.hpp"

#include <cstdlib>

namespace updates {

std::optional<std::filesystem::path> home_folder() {
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') return std::nullopt;
  return std::filesystem::path(home);
}

}  // namespace updates
