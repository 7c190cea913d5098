// The pure values behind the drawing: plate shading, button label rules, the world line, the
// splash's animation curve, a download's pace in words.
#include <gtest/gtest.h>

#include "front/facet.hpp"
#include "front/palette.hpp"
#include "screen/colours.hpp"
#include "screen/frame.hpp"
#include "screen/pace.hpp"
#include "screen/status.hpp"
#include "screen/theme.hpp"
#include "studio/glyph_pieces.hpp"
#include "studio/studio.hpp"
#include "texts.hpp"

namespace {
bool same(gfx::Colour a, gfx::Colour b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }
}  // namespace

TEST(Facet, IsAnOctagonShadedTopToBottom) {
  const gfx::Mesh mesh = front::facet_mesh(10, {100, 50, 200, 40}, 0xFFF0AD, 0x9C6736);
  ASSERT_EQ(mesh.vertices.size(), 8u);
  EXPECT_EQ(mesh.indices, (gfx::Indices{0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5, 0, 5, 6, 0, 6, 7}));
  const float expected[8][2] = {{110, 50}, {290, 50}, {300, 60}, {300, 80}, {290, 90}, {110, 90}, {100, 80}, {100, 60}};
  for (int i = 0; i < 8; ++i) {
    EXPECT_FLOAT_EQ(mesh.vertices[i].position[0], expected[i][0]);
    EXPECT_FLOAT_EQ(mesh.vertices[i].position[1], expected[i][1]);
    EXPECT_EQ(mesh.vertices[i].colour[3], 255);
  }
  // Top edge in the top colour, bottom edge in the bottom colour (channels are truncated, so
  // they may end one step below), a quarter down a quarter of the way: 0xFF + 0.25 (0x9C - 0xFF)
  // = 230.25.
  const std::uint8_t top[3] = {0xFF, 0xF0, 0xAD}, bottom[3] = {0x9C, 0x67, 0x36};
  for (int c = 0; c < 3; ++c) {
    EXPECT_NEAR(mesh.vertices[0].colour[c], top[c], 1);
    EXPECT_LE(mesh.vertices[0].colour[c], top[c]);
    EXPECT_NEAR(mesh.vertices[4].colour[c], bottom[c], 1);
    EXPECT_LE(mesh.vertices[4].colour[c], bottom[c]);
  }
  EXPECT_EQ(mesh.vertices[2].colour[0], 230);
}

TEST(Theme, WideButtonsCarryStarsAndALargerLabel) {
  struct Case {
    float width;
    bool primary;
    float size, margin;
    bool stars;
  };
  const Case cases[] = {{288, true, 24, 74, true},  {288, false, 17, 74, true}, {230.5f, false, 17, 74, true},
                        {230, true, 17, 22, false}, {230, false, 16, 22, false}, {120, false, 16, 22, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    const screen::theme::ButtonLabel label = screen::theme::button_label(c.width, c.primary);
    EXPECT_EQ(label.size, c.size);
    EXPECT_EQ(label.margin, c.margin);
    EXPECT_EQ(label.stars, c.stars);
  }
}

TEST(StatusLine, NamesEachWorldStateInItsColour) {
  struct Case {
    hub::WorldState world;
    const char* text;
    gfx::Colour colour;
  };
  const Case cases[] = {
      {hub::Checking{}, "Checking world status...", screen::colours::mist},
      {hub::Online{12, 50, 31}, "World online", screen::colours::green},
      {hub::Online{100, 100, 31}, "World full", front::gold},
      {hub::Maintenance{}, "World under maintenance", front::gold},
      {hub::Unreachable{}, "World offline or unreachable", screen::colours::salmon},
  };
  for (const Case& c : cases) {
    const screen::WorldLine line = screen::world_line(c.world);
    EXPECT_STREQ(line.text, c.text);
    EXPECT_TRUE(same(line.colour, c.colour)) << c.text;
  }
}

TEST(Texts, PatternsAreFilledInOrder) {
  EXPECT_EQ(screen::fill(texts::world_players, {"100", "100"}), "100/100 players");
  EXPECT_EQ(screen::fill(texts::game_up_to_date, {"0.1.19"}), "Game v0.1.19    /    Up to date");
  EXPECT_EQ(screen::fill(texts::pager, {"2", "3"}), "2 / 3");
  EXPECT_EQ(screen::fill("{} and {}", {"one"}), "one and {}");
}

TEST(Studio, GlyphsDropInOneAfterAnotherAndTheSwooshGrows) {
  // Half a second in: the first two glyphs are in, the others on their way.
  const float alphas[5] = {1, 1, 0.941f, 0.711f, 0.482f};
  for (int g = 0; g < 5; ++g) EXPECT_NEAR(studio::glyph_alpha(0.5f, g), alphas[g], 1e-3) << g;
  EXPECT_NEAR(studio::swoosh_growth(0.5f), 0.336f, 1e-3);
  // A glyph starts 38 units up and lands with no offset.
  EXPECT_NEAR(studio::glyph_drop(0, 0), 38, 1e-4);
  EXPECT_NEAR(studio::glyph_drop(1.22f, 4), 0, 1e-4);
  EXPECT_EQ(studio::glyph_alpha(0, 0), 0);
  EXPECT_EQ(studio::glyph_alpha(-1, 0), 0);
  EXPECT_EQ(studio::swoosh_growth(1.22f), 1);
}

// Every point of a glyph's overlapping 16.25 x 17.25 cells lies in exactly one piece, and no
// point outside them in any: drawn translucent, the pieces blend once everywhere.
TEST(Studio, GlyphPiecesCoverTheCellsOnceEach) {
  art::Glyph all_shapes{0b11111, 0b10001, 0b01110, 0b00100, 0b11011, 0b01010, 0b11111, 0b10101};
  std::vector<art::Glyph> glyphs(art::studio_glyphs().begin(), art::studio_glyphs().end());
  glyphs.push_back(all_shapes);
  for (const art::Glyph& glyph : glyphs) {
    const auto pieces = studio::glyph_pieces(glyph);
    int wrong = 0;
    // A grid finer than the quarter-unit overlap, off its edges.
    for (float y = -0.5f + 0.0625f; y < 8 * 17 + 1; y += 0.125f)
      for (float x = -0.5f + 0.0625f; x < 5 * 16 + 1; x += 0.125f) {
        bool in_cell = false;
        for (int r = 0; r < 8; ++r)
          for (int c = 0; c < 5; ++c)
            if (glyph[r] >> (4 - c) & 1u && x >= 16 * c && x < 16 * c + 16.25f && y >= 17 * r && y < 17 * r + 17.25f)
              in_cell = true;
        int covering = 0;
        for (const gfx::Rect& p : pieces) covering += x >= p.x && x < p.x + p.w && y >= p.y && y < p.y + p.h;
        wrong += covering != (in_cell ? 1 : 0);
      }
    EXPECT_EQ(wrong, 0);
  }
}

TEST(PaceText, SpeedInDecimalUnitsAndTimeLeftRoundedUp) {
  struct Case {
    double speed, left;
    const char* text;
  };
  for (const Case& c : {Case{0, -1, ""}, Case{0, 12, ""}, Case{6.8e6, 14, "6.8 MB/s, 14 s left"},
                        Case{850e3, -1, "850 KB/s"}, Case{400, 0.2, "1 KB/s, 1 s left"},
                        Case{123.4e6, 61, "123 MB/s, 2 min left"}, Case{2e6, 59.5, "2.0 MB/s, 1 min left"},
                        Case{2e6, 3700, "2.0 MB/s, 1 h 2 min left"}, Case{1e6, 1e9, "1.0 MB/s"}}) {
    EXPECT_EQ(screen::pace_text(c.speed, c.left), c.text) << c.speed << " B/s, " << c.left << " s";
  }
}
