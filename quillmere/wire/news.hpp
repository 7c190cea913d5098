#pragma once
// The news document between the game service and the launcher: a JSON array of stories. The
// service checks what it serves and the launcher what it shows; both read a story and its
// limits here, so a story the service accepts is one every launcher shows.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/json.hpp"

namespace quillmere::wire {

struct Story {
  std::string tag;
  std::string title;
  std::string summary;
  std::vector<std::string> notes;

  bool operator==(const Story&) const = default;
};

// Stories in a document and notes in a story, at most; every text of a story holds 1 to its
// limit of printable ASCII characters and is not all white space.
inline constexpr std::size_t max_stories = 16;
inline constexpr std::size_t max_notes = 3;
inline constexpr std::size_t title_limit = 42;
inline constexpr std::size_t tag_limit = 26;
inline constexpr std::size_t summary_limit = 106;
inline constexpr std::size_t note_limit = 180;

// The story of one array element: an object with the texts "tag", "title" and "summary" and
// an array of texts "notes". Nothing when a key is missing or a value has another type; the
// limits are not checked here.
std::optional<Story> read_story(const json::Value& value);

}  // namespace quillmere::wire
