#include "main/handover.hpp"

#include <unistd.h>

#include <utility>

#include "main/modes.hpp"

namespace app {
namespace {

constexpr std::size_t handed_over_ticket_limit = 1024;

}  // namespace

std::optional<quillmere::wire::GameTicket> handed_over_ticket(std::string_view argument) {
  // A terminal would hold the window task until someone typed a line.
  if (argument != resume_argument || ::isatty(STDIN_FILENO)) return std::nullopt;
  auto ticket = quillmere::wire::receive(STDIN_FILENO, handed_over_ticket_limit);
  if (!ticket) return std::nullopt;
  return std::move(*ticket);
}

}  // namespace app
