#pragma once
// Zip archives of bundles: the bundle folder at the top level, modes and symbolic links kept.
// Entries are written in sorted order with one fixed time, so equal bundles give equal archives
// (and so equal digests).
#include <filesystem>

#include "platform/result.hpp"

namespace service {

// Writes the archive to `out` (replacing it atomically).
Result<void, std::string> zip_bundle(const std::filesystem::path& bundle, const std::filesystem::path& out);

}  // namespace service
