#pragma once
// Starting a program that takes over the signed-in player: the game, or a new launcher.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/result.hpp"
#include "quillmere/wire/wire.hpp"

namespace updates {

// Starts `program` with `arguments`, a new pipe as its standard input and everything else
// inherited, writes the ticket line into the pipe and closes it; never waits for the child.
// texts::could_not_start when it cannot be started, texts::could_not_transfer when the line
// cannot be written (the child closed its input or has ended already).
Result<void> start(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                   const quillmere::wire::GameTicket& ticket);

}  // namespace updates
