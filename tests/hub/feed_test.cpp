// The news validation rules: a document is taken whole or not at all.
#include <functional>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "dev_paths.hpp"
#include "hub/documents.hpp"
#include "text_file.hpp"

namespace {

using nlohmann::json;

json story(const std::string& title = "A title") {
  return {{"tag", "TAG"}, {"title", title}, {"summary", "A summary."}, {"notes", {"One note."}}};
}

json stories(std::size_t count) {
  json list = json::array();
  for (std::size_t i = 0; i < count; ++i) list.push_back(story("Story " + std::to_string(i)));
  return list;
}

struct Case {
  const char* name;
  std::function<json()> document;
  bool accepted;
};

class FeedRules : public testing::TestWithParam<Case> {};

TEST_P(FeedRules, AcceptsOrRejectsTheWholeList) {
  const std::string text = GetParam().document().dump();
  auto list = hub::feed(text);
  ASSERT_EQ(list.has_value(), GetParam().accepted);
  if (list) {
    EXPECT_EQ(list->size(), json::parse(text).size());
  }
}

json with(const char* key, json value) {
  json s = story();
  s[key] = std::move(value);
  return json::array({story("First"), s});
}

json without(const char* key) {
  json s = story();
  s.erase(key);
  return json::array({s});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FeedRules,
    testing::Values(
        Case{"one", [] { return stories(1); }, true},
        Case{"sixteen", [] { return stories(16); }, true},
        Case{"seventeen", [] { return stories(17); }, false},
        Case{"empty_array", [] { return stories(0); }, false},
        Case{"object_not_array", [] { return story(); }, false},
        Case{"title_42", [] { return with("title", std::string(42, 'T')); }, true},
        Case{"title_43", [] { return with("title", std::string(43, 'T')); }, false},
        Case{"title_blank", [] { return with("title", " \t "); }, false},
        Case{"tag_26", [] { return with("tag", std::string(26, 'G')); }, true},
        Case{"tag_27", [] { return with("tag", std::string(27, 'G')); }, false},
        Case{"tag_two_spaces", [] { return with("tag", "  "); }, false},
        Case{"summary_106", [] { return with("summary", std::string(106, 's')); }, true},
        Case{"summary_107", [] { return with("summary", std::string(107, 's')); }, false},
        Case{"summary_accent", [] { return with("summary", "Caf\u00e9 opens."); }, false},
        Case{"summary_tab", [] { return with("summary", "Two\twords."); }, false},
        Case{"summary_tilde_ok", [] { return with("summary", "Ends in ~"); }, true},
        Case{"summary_del", [] { return with("summary", "Ends in \x7f"); }, false},
        Case{"three_notes", [] { return with("notes", {"a", "b", "c"}); }, true},
        Case{"four_notes", [] { return with("notes", {"a", "b", "c", "d"}); }, false},
        Case{"no_notes", [] { return with("notes", json::array()); }, false},
        Case{"note_180", [] { return with("notes", {std::string(180, 'n')}); }, true},
        Case{"note_181", [] { return with("notes", {"ok", std::string(181, 'n')}); }, false},
        Case{"note_blank", [] { return with("notes", {"ok", "   "}); }, false},
        Case{"note_not_string", [] { return with("notes", {"ok", 3}); }, false},
        Case{"notes_not_array", [] { return with("notes", "just text"); }, false},
        Case{"title_not_string", [] { return with("title", 7); }, false},
        Case{"extra_key", [] { return with("author", "anyone"); }, true},
        Case{"missing_tag", [] { return without("tag"); }, false},
        Case{"missing_notes", [] { return without("notes"); }, false}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(Feed, RejectsDocumentsThatAreNotStrictJson) {
  const std::string one = story().dump();
  const std::string documents[] = {
      "[" + one + "] x", "[" + one + ",]",
      R"([{"tag":"A","tag":"B","title":"T","summary":"S","notes":["n"]}])", ""};
  for (const auto& text : documents) {
    EXPECT_FALSE(hub::feed(text).has_value()) << text;
  }
}

TEST(Feed, KeepsTextsUntrimmed) {
  json list = json::array({story("  Padded title  ")});
  list[0]["notes"] = {" first ", "second"};
  auto result = hub::feed(list.dump());
  ASSERT_TRUE(result);
  EXPECT_EQ((*result)[0].title, "  Padded title  ");
  EXPECT_EQ((*result)[0].notes, (std::vector<std::string>{" first ", "second"}));
}

TEST(Feed, BuiltInStoriesPass) {
  auto text = hub_test::read_text(std::string(dev::source_dir) + "/assets/data/news.json");
  auto list = hub::feed(text);
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 3u);
  for (const auto& s : *list) EXPECT_EQ(s.notes.size(), 3u) << s.title;
}

}  // namespace
