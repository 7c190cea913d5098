// The world-status document of the game service.
#include <cstdint>
#include <variant>

#include "fuzz_support.hpp"
#include "hub/documents.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto status = hub::parse_status(fuzz::text_of(data, size));
  if (!status) return 0;
  auto state = hub::judge(*status, 7);
  // Any other outcome has no numbers to check here, so it passes.
  if (auto* online = std::get_if<hub::Online>(&state)) {
    // Only plausible numbers are shown.
    fuzz::require(online->capacity >= 1 && online->capacity <= 999, "capacity 1 to 999");
    // With capacity already held to 999, this bounds players by 999 too; a full world, 999 of 999,
    // passes.
    fuzz::require(online->players <= online->capacity, "players within capacity");
    fuzz::require(!status->maintenance, "maintenance wins");
  }
  return 0;
}
