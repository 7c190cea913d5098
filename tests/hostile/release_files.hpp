#pragma once
// A hostile server's honest part: the manifest and files of a published data folder, answering
// one byte range (206) as the development service does, with a hook to spoil what it sends.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "support/hostile_server.hpp"

namespace hostile {

// The "bytes=first-last" of a request's Range header, when it has one.
std::optional<std::pair<std::size_t, std::size_t>> range_of(const Request& request);

// Gets the path asked for and the whole file; may change the bytes, or answer itself and
// return false.
using Spoil = std::function<bool(Peer& p, const std::string& path, std::string& bytes)>;

// With `ranges` false, a Range header is ignored (200 with the whole file), as by a service
// that does not know them.
Server::Behaviour files_of(std::filesystem::path data, bool ranges = false, Spoil spoil = {});

}  // namespace hostile
