#pragma once
// Values of a property list (XML or binary) as text, the way "plutil -extract KEY raw" prints
// them: strings as they are, integers in decimal (negative ones with their sign), reals in their shortest form, booleans as
// "true" or "false".
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace bundle {

// The raw text of a top-level key of the property list file, or nothing when the file cannot be
// read or parsed, the key is missing or its value is not a scalar (dictionary, array, data, date).
std::optional<std::string> plist_value(const std::filesystem::path& file, const std::string& key);

// Invalid UTF-8 sequences replaced by U+FFFD, then white space trimmed at both ends.
std::string clean_text(std::string_view bytes);

}  // namespace bundle
