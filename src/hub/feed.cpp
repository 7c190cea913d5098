/*
 * Turns the bytes of a news document into stories, all or nothing: the JSON must be an array, each
 * element must read as a story, and each story must then pass the text rules. One bad story
 * rejects the whole document.
 */
#include <algorithm>

#include "hub/documents.hpp"
#include "platform/ascii.hpp"
#include "platform/json.hpp"

namespace hub {
namespace {

namespace wire = quillmere::wire;

// A blank text (nothing but white space) does not fit; a text that fits is kept untrimmed.
bool fits(std::string_view text, std::size_t limit) {
  // The limit is inclusive and counts bytes: a text of exactly `limit` bytes fits.
  return !ascii::blank(text) && text.size() <= limit && ascii::printable(text);
}

bool valid(const Story& story) {
  if (!fits(story.title, wire::title_limit)) return false;
  if (!fits(story.tag, wire::tag_limit)) return false;
  if (!fits(story.summary, wire::summary_limit)) return false;
  if (story.notes.empty() || story.notes.size() > wire::max_notes) return false;
  return std::all_of(story.notes.begin(), story.notes.end(),
                     [](const std::string& note) { return fits(note, wire::note_limit); });
}

}  // namespace

std::optional<std::vector<Story>> feed(std::string_view bytes) {
  auto document = json::parse(bytes);
  if (!document || !document->is_array()) return std::nullopt;
  std::vector<Story> stories;
  stories.reserve(document->size());
  for (const auto& value : *document) {
    auto story = wire::read_story(value);
    if (!story) return std::nullopt;
    stories.push_back(std::move(*story));
  }
  // An empty array is refused too, because the hub indexes its list without checking for one.
  if (stories.empty() || stories.size() > wire::max_stories) return std::nullopt;
  if (!std::all_of(stories.begin(), stories.end(), valid)) return std::nullopt;
  return stories;
}

}  // namespace hub
