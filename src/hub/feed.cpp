#include <algorithm>

#include "hub/documents.hpp"
#include "platform/ascii.hpp"
#include "platform/json.hpp"

namespace hub {
namespace {

constexpr std::size_t max_stories = 16;
constexpr std::size_t max_notes = 3;
constexpr std::size_t title_limit = 42;
constexpr std::size_t tag_limit = 26;
constexpr std::size_t summary_limit = 106;
constexpr std::size_t note_limit = 180;

// A blank text (nothing but white space) does not fit; a text that fits is kept untrimmed.
bool fits(std::string_view text, std::size_t limit) {
  return !ascii::blank(text) && text.size() <= limit && ascii::printable(text);
}

bool valid(const Story& story) {
  if (!fits(story.title, title_limit)) return false;
  if (!fits(story.tag, tag_limit)) return false;
  if (!fits(story.summary, summary_limit)) return false;
  if (story.notes.empty() || story.notes.size() > max_notes) return false;
  return std::all_of(story.notes.begin(), story.notes.end(),
                     [](const std::string& note) { return fits(note, note_limit); });
}

std::optional<Story> read_story(const json::Value& value) {
  auto tag = json::string_field(value, "tag");
  auto title = json::string_field(value, "title");
  auto summary = json::string_field(value, "summary");
  auto notes = json::field(value, "notes");
  if (!tag || !title || !summary || !notes || !(*notes)->is_array()) return std::nullopt;
  Story story{*tag, *title, *summary, {}};
  for (const auto& note : **notes) {
    if (!note.is_string()) return std::nullopt;
    story.notes.push_back(note.get<std::string>());
  }
  return story;
}

}  // namespace

std::optional<std::vector<Story>> feed(std::string_view bytes) {
  auto document = json::parse(bytes);
  if (!document || !document->is_array()) return std::nullopt;
  std::vector<Story> stories;
  stories.reserve(document->size());
  for (const auto& value : *document) {
    auto story = read_story(value);
    if (!story) return std::nullopt;
    stories.push_back(std::move(*story));
  }
  if (stories.empty() || stories.size() > max_stories) return std::nullopt;
  if (!std::all_of(stories.begin(), stories.end(), valid)) return std::nullopt;
  return stories;
}

}  // namespace hub
