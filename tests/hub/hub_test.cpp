// The hub's state: applying updates, and the card / reading state machine of its input.
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "hub/hub.hpp"

namespace {

using hub::Controls;

// Only the title varies, so comparing whole stories in these tests comes down to comparing titles.
hub::Story story(std::string title) { return {"TAG", std::move(title), "Summary.", {"Note."}}; }

// A hub fed by the test instead of a poll thread.
struct Fixture {
  // Both ends of the channel are moved into optionals because neither can exist before make()
  // returns the pair.
  Fixture() {
    auto [s, r] = channel::make<hub::Update>();
    sender.emplace(std::move(s));
    hub.emplace(std::move(r));
  }
  // Only queues the update; the hub takes it at its next refresh(). A failed ASSERT leaves this
  // helper, not the test that called it.
  void send(hub::Update update) { ASSERT_TRUE(sender->send(std::move(update))); }
  // Optional so that a test can drop the sending end with reset(), which the hub then sees as a
  // disconnect.
  std::optional<channel::Sender<hub::Update>> sender;
  std::optional<hub::Hub> hub;
};

// Far from the card, the reading panel and the figure, for the pointer positions a test wants to
// miss everything.
constexpr gfx::Vec2 nowhere{-1000, -1000};

// One pointer position in the three coordinate spaces that input() takes. Each defaults to a miss,
// so a test names only the spaces it wants hit, and can hit two at once.
struct Press {
  gfx::Vec2 panel = nowhere;
  gfx::Vec2 canvas = nowhere;
  gfx::Vec2 figure = nowhere;
};

// The first frame of a press: `pressed` marks the moment, `held` the button being down. The result
// is true when the hub itself opens a story or has one open, and false when the input was left to
// the figure as well.
bool click(hub::Hub& h, Press at) {
  return h.input({.pressed = true, .held = true}, at.panel, at.canvas, at.figure);
}
bool key(hub::Hub& h, Controls keys) { return h.input(keys, nowhere, nowhere, nowhere); }

TEST(Hub, StartsWithTheBuiltInStories) {
  Fixture f;
  EXPECT_EQ(f.hub->stories, hub::builtin_stories());
  EXPECT_EQ(f.hub->stories.size(), 3u);
  EXPECT_EQ(f.hub->stories[0].title, "Explore the item library");
  EXPECT_TRUE(std::holds_alternative<hub::Checking>(f.hub->world));
  EXPECT_EQ(f.hub->selected, 0u);
  EXPECT_FALSE(f.hub->reading);
  EXPECT_FLOAT_EQ(f.hub->preview.facing, -0.24f);
}

// Both updates are queued before one refresh(), which must drain the channel in order and end on
// the later one. After the sender is gone, a further refresh() must not fall back to Checking or
// Unreachable.
TEST(HubRefresh, LaterWorldWinsAndDisconnectKeepsIt) {
  Fixture f;
  f.send(hub::World{hub::Online{3, 10, 42}});
  f.send(hub::World{hub::Maintenance{}});
  f.hub->refresh();
  EXPECT_TRUE(std::holds_alternative<hub::Maintenance>(f.hub->world));
  f.sender.reset();
  f.hub->refresh();
  EXPECT_TRUE(std::holds_alternative<hub::Maintenance>(f.hub->world));
}

// The selection is kept by title, not by index: "Above the rooftops" moves from index 1 to 2 when
// the longer list arrives, so `selected` has to move with it.
TEST(HubRefresh, NewsFollowsTheSelectedTitleOrResets) {
  Fixture f;
  f.hub->selected = 1;  // "Above the rooftops"
  f.send(hub::News{
      {story("New"), story("Other"), story("Above the rooftops"), story("Above the rooftops")}});
  f.hub->refresh();
  EXPECT_EQ(f.hub->stories.size(), 4u);
  EXPECT_EQ(f.hub->selected, 2u);  // the first match
  // Neither title was selected before. Keeping index 2 would point past the end of this list of
  // two, so the selection returns to 0.
  f.send(hub::News{{story("Gone"), story("Away")}});
  f.hub->refresh();
  EXPECT_EQ(f.hub->stories[0].title, "Gone");
  EXPECT_EQ(f.hub->selected, 0u);
}

// An open story must not change under its reader, so both the list and the selection stay as they
// were.
TEST(HubRefresh, NewsWhileReadingIsDiscarded) {
  Fixture f;
  f.hub->selected = 2;
  f.hub->reading = true;
  const auto before = f.hub->stories;
  f.send(hub::News{{story("Fresh")}});
  f.hub->refresh();
  EXPECT_EQ(f.hub->stories, before);
  EXPECT_EQ(f.hub->selected, 2u);
  // The next news after closing is applied.
  f.hub->reading = false;
  f.send(hub::News{{story("Fresher")}});
  f.hub->refresh();
  // Comparing the whole vector shows that news replaces the list and does not add to it.
  EXPECT_EQ(f.hub->stories, std::vector<hub::Story>{story("Fresher")});
}

// With three stories, left from 0 gives 2 and right from 2 gives 0. Keys and arrow clicks share
// this rule, and stepping returns false because no story opens.
TEST(HubCard, StepsWrapBothWays) {
  Fixture f;
  auto& h = *f.hub;
  EXPECT_FALSE(key(h, {.left = true}));
  EXPECT_EQ(h.selected, 2u);
  EXPECT_FALSE(key(h, {.right = true}));
  EXPECT_EQ(h.selected, 0u);
  EXPECT_FALSE(click(h, {.panel = {280, 201}}));  // left arrow, corner included
  EXPECT_EQ(h.selected, 2u);
  EXPECT_FALSE(click(h, {.panel = {344, 231}}));  // right arrow, corner included
  EXPECT_EQ(h.selected, 0u);
  // The arrows come before the card's own click: pressing one steps through the stories and must
  // not also open one.
  EXPECT_FALSE(h.reading);
}

TEST(HubCard, ArrowClickAlsoReachesTheFigure) {
  Fixture f;
  auto& h = *f.hub;
  // The same click lies on the card's left arrow and on the figure's right button.
  EXPECT_FALSE(click(h, {.panel = {295, 216}, .figure = {113, 47}}));
  // Both effects come from one press: the card steps from 0 back to 2, and the figure turns by
  // 0.65 from its starting -0.24 to 0.41.
  EXPECT_EQ(h.selected, 2u);
  EXPECT_NEAR(h.preview.facing, -0.24f + 0.65f, 1e-6f);
}

TEST(HubCard, OpensOnClickOrN) {
  Fixture f;
  auto& h = *f.hub;
  h.selected = 1;
  // Opening has to end a drag in progress. The figure gets no input while a story is open, so it
  // would not see the button being released.
  h.preview.dragging = true;
  EXPECT_TRUE(key(h, {.n = true}));
  EXPECT_TRUE(h.reading);
  EXPECT_FALSE(h.preview.dragging);
  EXPECT_EQ(h.selected, 1u);

  h.reading = false;
  EXPECT_TRUE(click(h, {.panel = {48, 393}}));  // card corner
  EXPECT_TRUE(h.reading);
}

// Escape does nothing while no story is open. A press that misses the card starts a drag on the
// figure, and the next held input moves it.
TEST(HubCard, OtherInputGoesToTheFigure) {
  Fixture f;
  auto& h = *f.hub;
  EXPECT_FALSE(key(h, {.escape = true}));
  EXPECT_FALSE(h.reading);
  // The card begins at x = 48, as the corner click in the test above shows, so 47 is the nearest
  // miss.
  EXPECT_FALSE(click(h, {.panel = {47, 300}, .figure = {0, -100}}));  // beside the card, on the figure
  EXPECT_FALSE(h.reading);
  EXPECT_TRUE(h.preview.dragging);
  // The pointer moved from x = 0 to x = 50 since the press, which turns the figure by 0.7, or
  // 0.014 per unit, from -0.24 to 0.46.
  EXPECT_FALSE(h.input({.held = true}, nowhere, nowhere, {50, -100}));
  EXPECT_NEAR(h.preview.facing, -0.24f + 0.7f, 1e-5f);
}

// One input given to a hub with an open story, and the state it must leave. `name` becomes part of
// the test's name, so it has to be unique and made of letters, digits and underscores.
struct ReadingCase {
  const char* name;
  Controls controls;
  gfx::Vec2 canvas;
  bool still_reading;
  std::size_t selected;  // starting from 1 of 3
};

class HubReading : public testing::TestWithParam<ReadingCase> {};

// The result is true in every case, also when the input closes the story, so the press that closes
// it does not reach the card or the figure as well.
TEST_P(HubReading, ConsumesEverything) {
  Fixture f;
  auto& h = *f.hub;
  h.selected = 1;
  h.reading = true;
  const auto& c = GetParam();
  // The figure point sits on the figure's arrow: the preview must get nothing.
  EXPECT_TRUE(h.input(c.controls, nowhere, c.canvas, {113, 47}));
  EXPECT_EQ(h.reading, c.still_reading);
  EXPECT_EQ(h.selected, c.selected);
  // In the card state the same figure point adds 0.65 to the facing, so an unchanged value shows
  // that the press was held back.
  EXPECT_FLOAT_EQ(h.preview.facing, -0.24f);
}

constexpr Controls press{.pressed = true, .held = true};
constexpr Controls left_key{.left = true};
constexpr Controls right_key{.right = true};
// A key and a click in the same input, to fix which of them wins.
constexpr Controls press_left{.pressed = true, .held = true, .left = true};

// The table fixes the order of decisions. Escape and a click outside the panel close the story
// before any step is taken, so the selection stays at 1 even with an arrow key or the next button
// in the same input. A click inside lets the key step, and the panel's edge counts as inside.
INSTANTIATE_TEST_SUITE_P(
    Cases, HubReading,
    testing::Values(
        ReadingCase{"click_inside_panel", press, {500, 300}, true, 1},
        ReadingCase{"click_outside_panel", press, {100, 300}, false, 1},
        ReadingCase{"click_panel_edge", press, {187, 509}, true, 1},
        ReadingCase{"click_close_box", press, {756, 147}, false, 1},
        ReadingCase{"escape", {.right = true, .escape = true}, {500, 300}, false, 1},
        ReadingCase{"escape_with_click_on_next", {.pressed = true, .escape = true}, {700, 470},
                    false, 1},
        ReadingCase{"previous_button", press, {213, 446}, true, 0},
        ReadingCase{"next_button", press, {787, 491}, true, 2},
        ReadingCase{"left_key", left_key, {500, 300}, true, 0},
        ReadingCase{"right_key", right_key, nowhere, true, 2},
        ReadingCase{"left_key_with_click_inside", press_left, {500, 300}, true, 0},
        ReadingCase{"left_key_with_click_outside", press_left, {100, 300}, false, 1},
        ReadingCase{"n_does_nothing", {.n = true}, {500, 300}, true, 1}),
    [](const testing::TestParamInfo<ReadingCase>& info) { return std::string(info.param.name); });

// Stepping inside an open story wraps as it does on the card: next from 2 gives 0, and previous
// from 0 gives 2. The story stays open in between, since a press on either button is not a close.
TEST(HubReadingWrap, NextFromLastGivesFirst) {
  Fixture f;
  auto& h = *f.hub;
  h.selected = 2;
  h.reading = true;
  EXPECT_TRUE(h.input(press, nowhere, {700, 470}, nowhere));
  EXPECT_EQ(h.selected, 0u);
  EXPECT_TRUE(h.input(press, nowhere, {300, 470}, nowhere));
  EXPECT_EQ(h.selected, 2u);
}

}  // namespace
