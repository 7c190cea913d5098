#pragma once
// The ticket a launcher hands to the one it starts with "--resume": one line on standard input.
#include <optional>
#include <string_view>

#include "quillmere/wire/wire.hpp"

namespace app {

// With "--resume" and a standard input that is no terminal, one ticket line of at most 1,024
// bytes from it. Nothing otherwise, or when the line is missing, too long or not a ticket: the
// launcher then starts signed out, silently.
std::optional<quillmere::wire::GameTicket> handed_over_ticket(std::string_view argument);

}  // namespace app
