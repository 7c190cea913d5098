#pragma once
// Info.plist files of the bundles the release tool builds (XML) and reads back (XML or binary).
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace service {

using PlistStrings = std::map<std::string, std::string>;

// An XML property list holding one dictionary of string values.
std::optional<std::string> info_plist_xml(const PlistStrings& values);

// The string value of a key of the top-level dictionary; nothing when the file, the key or a
// string value is missing.
std::optional<std::string> info_plist_string(const std::filesystem::path& plist, const std::string& key);

}  // namespace service
