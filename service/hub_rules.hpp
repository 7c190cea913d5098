#pragma once
// The launcher's rules for the world status and the news stories, held by the service too, so
// that it never serves a document every launcher would throw away.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace service {

// The most a launcher reads of either document.
inline constexpr std::size_t hub_document_limit = 16384;

// Nothing when the text is a status the launcher shows (online with plausible numbers, or
// maintenance); otherwise the first rule it breaks.
std::optional<std::string> status_problem(std::string_view text);
// Nothing when the text is a news list the launcher shows; otherwise the first rule it breaks.
std::optional<std::string> news_problem(std::string_view text);

}  // namespace service
