#pragma once
// The players' database: accounts, one-time codes and tickets in one SQLite file that only the
// service's user can read (mode 0600, in a folder of mode 0700).
#include <filesystem>
#include <string>

#include "platform/result.hpp"
#include "service/sqlite.hpp"

namespace service {

// Opens the file, creating it, its folder and its tables when missing and tightening the modes
// of what exists; a message naming the problem otherwise.
Result<sql::Connection, std::string> open_players_database(const std::filesystem::path& file);

}  // namespace service
