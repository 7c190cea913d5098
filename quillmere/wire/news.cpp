/*
 * Reads one news story from JSON by type alone, so the caller still has to apply the text and
 * count limits.
 */
#include "quillmere/wire/news.hpp"

namespace quillmere::wire {

std::optional<Story> read_story(const json::Value& value) {
  auto tag = json::string_field(value, "tag");
  auto title = json::string_field(value, "title");
  auto summary = json::string_field(value, "summary");
  auto notes = json::field(value, "notes");
  if (!tag || !title || !summary || !notes || !(*notes)->is_array()) return std::nullopt;
  Story story{*tag, *title, *summary, {}};
  for (const auto& note : **notes) {
    // One note that is not a string refuses the whole story rather than being dropped.
    if (!note.is_string()) return std::nullopt;
    story.notes.push_back(note.get<std::string>());
  }
  return story;
}

}  // namespace quillmere::wire
