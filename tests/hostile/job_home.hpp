#pragma once
// Whole update jobs in a HOME of the test's own, and a listing of what a folder holds, to tell
// that a failed job left nothing behind.
#include <filesystem>
#include <map>
#include <string>

#include "platform/settings.hpp"
#include "support/temp_home.hpp"

namespace hostile {

namespace fs = std::filesystem;

// The build's settings (development CA, release and bundle keys) for a service at `origin`.
Settings service_settings(const std::string& origin);

using Home = TempHome;

// Every entry below `folder` by relative path: "dir", "link <target>" or "file <sha256> <mode>".
using Listing = std::map<std::string, std::string>;
Listing listing(const fs::path& folder);

// Runs the update sequence for a signed-in player to its end: "Ready", "Quit" or the error text.
std::string update_job(const Settings& settings);

}  // namespace hostile
