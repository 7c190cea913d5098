/*
 * Decides whether an edited status or news text may be served, and words the first rule it breaks.
 * Both checks bound the size before parsing, so a huge text is refused without being parsed. The
 * status rules then run in a fixed order: shape, types, maintenance, and the ranges of the numbers
 * last. The news rules turn the array into stories, count them, and then check the texts of each.
 * Nothing is kept between calls.
 */
#include "service/hub_rules.hpp"

#include <cstdint>
#include <vector>

#include "platform/ascii.hpp"
#include "platform/json.hpp"
#include "quillmere/wire/news.hpp"

namespace service {
namespace {

namespace wire = quillmere::wire;

constexpr std::uint64_t capacity_limit = 999;

Result<void, std::string> check_size(std::string_view text) {
  if (text.size() > hub_document_limit) return fail("it is over " + std::to_string(hub_document_limit) + " bytes");
  return {};
}

const char* json_problem = "it is not one valid JSON value without repeated keys";

// Absent and null are alike; otherwise a whole number without sign or fraction.
bool read_count(const json::Value* value, std::optional<std::uint64_t>& out) {
  // Succeeds but leaves out empty, so that check_status can excuse a missing count during
  // maintenance and refuse it otherwise.
  if (!value || value->is_null()) return true;
  auto number = json::as_u64(*value);
  if (number) out = *number;
  return bool(number);
}

Result<void, std::string> check_text(const std::string& text, const char* what, std::size_t limit) {
  if (ascii::blank(text) || text.size() > limit || !ascii::printable(text))
    return fail(std::string("its ") + what + " must be 1 to " + std::to_string(limit) +
                " printable ASCII characters, not all blank");
  return {};
}

Result<void, std::string> check_story(const wire::Story& story) {
  TRY(check_text(story.title, "title", wire::title_limit));
  TRY(check_text(story.tag, "tag", wire::tag_limit));
  TRY(check_text(story.summary, "summary", wire::summary_limit));
  if (story.notes.empty() || story.notes.size() > wire::max_notes) return fail("it must have 1 to 3 notes");
  for (const auto& note : story.notes) TRY(check_text(note, "notes", wire::note_limit));
  return {};
}

}  // namespace

Result<void, std::string> check_status(std::string_view text) {
  TRY(check_size(text));
  auto doc = json::parse(text);
  if (!doc) return fail(json_problem);
  // These point into doc, so they hold only while it lives; nullptr stands for a value left out.
  const json::Value *players = nullptr, *capacity = nullptr, *maintenance = nullptr;
  auto member = [&](const char* key) -> const json::Value* {
    auto found = doc->find(key);
    return found == doc->end() ? nullptr : &*found;
  };
  if (doc->is_object()) {
    players = member("players");
    capacity = member("capacity");
    maintenance = member("maintenance");
  } else if (doc->is_array() && doc->size() <= 3) {
    // [players, capacity, maintenance], later ones may be left out.
    auto at = [&](std::size_t i) { return i < doc->size() ? &(*doc)[i] : nullptr; };
    players = at(0);
    capacity = at(1);
    maintenance = at(2);
  } else {
    return fail("it must be an object, or an array of at most three values");
  }
  std::optional<std::uint64_t> player_count, capacity_count;
  if (!read_count(players, player_count)) return fail("players must be a whole number or null");
  if (!read_count(capacity, capacity_count)) return fail("capacity must be a whole number or null");
  // Unlike for the counts, an explicit null is refused here: it is present but not a boolean.
  if (maintenance && !maintenance->is_boolean()) return fail("maintenance must be true or false");
  // Maintenance ends the check before the ranges: [500, 0, true] passes, while [-1, 0, true] has
  // already failed on players.
  if (maintenance && maintenance->get<bool>()) return {};
  if (!player_count || !capacity_count) return fail("it needs players and capacity unless maintenance is true");
  if (*capacity_count == 0 || *capacity_count > capacity_limit) return fail("capacity must be 1 to 999");
  // A full world passes: [100, 100] is accepted, [101, 100] is not.
  if (*player_count > *capacity_count) return fail("players must not exceed capacity");
  return {};
}

Result<void, std::string> check_news(std::string_view text) {
  TRY(check_size(text));
  auto doc = json::parse(text);
  if (!doc) return fail(json_problem);
  if (!doc->is_array()) return fail("it must be an array of stories");
  std::vector<wire::Story> stories;
  for (const auto& value : *doc) {
    auto story = wire::read_story(value);
    // Only the stories read so far are in the vector, so its size plus one is the position of the
    // bad one: after two good stories the message says story 3.
    if (!story)
      return fail("story " + std::to_string(stories.size() + 1) +
                  " needs the texts tag, title and summary and a list of texts, notes");
    stories.push_back(std::move(*story));
  }
  // Counted after reading, so an unreadable story is reported ahead of a wrong count.
  if (stories.empty() || stories.size() > wire::max_stories) return fail("it must hold 1 to 16 stories");
  for (std::size_t i = 0; i < stories.size(); ++i)
    if (auto checked = check_story(stories[i]); !checked)
      return fail("story " + std::to_string(i + 1) + ": " + checked.error());
  return {};
}

}  // namespace service
