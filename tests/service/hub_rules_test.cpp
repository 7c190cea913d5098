// The service's copy of the launcher's status and news rules, run beside the launcher's own on
// the same documents: the service must never serve what the launcher throws away, nor hold back
// what it would show.
#include <gtest/gtest.h>

#include "hub/documents.hpp"
#include "service/hub_rules.hpp"

namespace {

// The arguments are pasted into the JSON as they stand, without escaping. A title must therefore
// already be valid inside a JSON string, and `notes` is a whole JSON value, brackets included;
// that is how a case can pass `[1]` or `[]`. For the same reason "a\\tb" below reaches the parser
// as the escape \t and is read as a tab.
std::string story(const std::string& title = "Owl post", const std::string& tag = "Notice",
                  const std::string& summary = "Letters fly again.", const std::string& notes = R"(["Mind the owls."])") {
  return R"({"tag":")" + tag + R"(","title":")" + title + R"(","summary":")" + summary + R"(","notes":)" + notes + "}";
}

// Joins `count` copies of the default story with commas.
std::string stories(int count) {
  std::string out = "[";
  for (int i = 0; i < count; ++i) out += (i ? "," : "") + story();
  return out + "]";
}

// The launcher reads at most this much of either document.
bool launcher_reads(const std::string& text) { return text.size() <= 16384; }

// The length is checked before the parsing, as a document over the limit is never judged.
// Maintenance counts as shown: of the launcher's verdicts, only Unreachable means the document was
// thrown away.
bool launcher_shows_status(const std::string& text) {
  if (!launcher_reads(text)) return false;
  auto status = hub::parse_status(text);
  return status && !std::holds_alternative<hub::Unreachable>(hub::judge(*status, 0));
}

TEST(HubRules, StatusAsTheLauncherJudgesIt) {
  // The flag is the verdict expected of the launcher and the service alike. Limits are tried from
  // both sides: 12 players of 12 pass and 13 do not, a capacity of 999 passes and 1000 does not.
  // The array form gives players, capacity and maintenance by position, and the third may be left
  // out. The last case has good values but is padded past 16384 characters, so its length alone
  // refuses it.
  const std::pair<std::string, bool> cases[] = {
      {R"({"players": 12, "capacity": 12})", true},
      {R"({"players": 13, "capacity": 12})", false},
      {R"({"players": 0, "capacity": 1000})", false},
      {R"({"players": 0, "capacity": 999})", true},
      {R"({"players": 0, "capacity": 0})", false},
      {R"({"players": 5})", false},
      {R"({"players": null, "capacity": 5})", false},
      {R"({"maintenance": true})", true},
      {R"({"maintenance": true, "players": -1})", false},
      {R"({"maintenance": "yes"})", false},
      {R"({"players": 3, "capacity": 50, "maintenance": false, "motd": 1})", true},
      {R"({"players": 3.0, "capacity": 50})", false},
      {R"({"players": 3, "players": 4, "capacity": 50})", false},
      {R"({"players": 3, "capacity": 50} x)", false},
      {"[7, 8, false]", true},
      {"[7, 8]", true},
      {"[null, null, true]", true},
      {"[7, 8, false, 1]", false},
      {"[]", false},
      {"{}", false},
      {"\"online\"", false},
      {R"({"players": 1, "capacity": 2, "pad": ")" + std::string(16400, 'x') + "\"}", false},
  };
  for (const auto& [text, shown] : cases) {
    SCOPED_TRACE(text.substr(0, 80));
    // The launcher is asked first, and a mismatch stops the test there: a wrong flag in the table
    // is then not mistaken for a fault in the service's copy.
    ASSERT_EQ(launcher_shows_status(text), shown) << "the case itself is wrong";
    auto checked = service::check_status(text);
    // The reason is read only when the check failed, since a passed check holds no error.
    EXPECT_EQ(checked.has_value(), shown) << (checked ? "" : checked.error());
  }
}

TEST(HubRules, NewsAsTheLauncherJudgesIt) {
  // Pairs on either side of a limit fix it exactly: 16 stories and 17, a title of 42 letters and
  // 43, a summary of 106 and 107, a note of 180 and 181. A default story takes 93 characters, so
  // 17 of them come to about 1600, and it is their number that is refused, not their length. The
  // last case is the reverse: one good story, followed by enough blanks to pass 16384.
  const std::pair<std::string, bool> cases[] = {
      {stories(1), true},
      {stories(16), true},
      {stories(17), false},
      {"[]", false},
      {"[" + story(std::string(42, 'T')) + "]", true},
      {"[" + story(std::string(43, 'T')) + "]", false},
      {"[" + story("Owl post", std::string(26, 'g')) + "]", true},
      {"[" + story("Owl post", "  ") + "]", false},
      {"[" + story("Owl post", "Notice", "Caf\u00e9") + "]", false},
      {"[" + story("Owl post", "Notice", "a\\tb") + "]", false},
      {"[" + story("Owl post", "Notice", std::string(106, 's')) + "]", true},
      {"[" + story("Owl post", "Notice", std::string(107, 's')) + "]", false},
      {"[" + story("Owl post", "Notice", "S.", "[\"" + std::string(180, 'n') + "\"]") + "]", true},
      {"[" + story("Owl post", "Notice", "S.", "[\"" + std::string(181, 'n') + "\"]") + "]", false},
      {"[" + story("Owl post", "Notice", "S.", R"(["a","b","c","d"])") + "]", false},
      {"[" + story("Owl post", "Notice", "S.", "[]") + "]", false},
      {"[" + story("Owl post", "Notice", "S.", "[1]") + "]", false},
      {"[" + story(" ") + "]", false},
      {R"([{"tag":"T","title":"T","summary":"S"}])", false},
      {story(), false},
      {"[" + story() + "] []", false},
      {"[" + story() + "]" + std::string(16384, ' '), false},
  };
  for (const auto& [text, shown] : cases) {
    SCOPED_TRACE(text.substr(0, 80));
    // The feed is judged only after the length, in the same order as for the status.
    ASSERT_EQ(launcher_reads(text) && hub::feed(text).has_value(), shown) << "the case itself is wrong";
    auto checked = service::check_news(text);
    EXPECT_EQ(checked.has_value(), shown) << (checked ? "" : checked.error());
  }
}

TEST(HubRules, ReasonsNameTheRuleBroken) {
  EXPECT_EQ(service::check_status(R"({"players": 13, "capacity": 12})"),
            fail(std::string("players must not exceed capacity")));
  // Stories are counted from 1 in the message: the first one here is good, and the second has a
  // title one letter too long.
  EXPECT_EQ(service::check_news("[" + story() + "," + story(std::string(43, 'T')) + "]"),
            fail(std::string("story 2: its title must be 1 to 42 printable ASCII characters, not all blank")));
}

}  // namespace
