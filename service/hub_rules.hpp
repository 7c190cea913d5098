#pragma once
// The launcher's rules for the world status and the news stories, held by the service too, so
// that it never serves a document every launcher would throw away.
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/result.hpp"

namespace service {

// The most a launcher reads of either document.
inline constexpr std::size_t hub_document_limit = 16384;

// Succeeds when the text is a status the launcher shows (online with plausible numbers, or
// maintenance); otherwise the first rule it breaks.
Result<void, std::string> check_status(std::string_view text);
// Succeeds when the text is a news list the launcher shows; otherwise the first rule it breaks.
Result<void, std::string> check_news(std::string_view text);

}  // namespace service
