// The pure values behind the drawing: plate shading, button label rules, the world line, the
// splash's animation curve, a download's pace in words.
#include <algorithm>
#include <tuple>

#include <gtest/gtest.h>

#include "front/facet.hpp"
#include "front/palette.hpp"
#include "front/places.hpp"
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

// Twice the signed area of the triangle a, b, c (positive when a, b, c turn clockwise on a
// y-down screen).
float turn(const gfx::Vertex& a, const gfx::Vertex& b, const gfx::Vertex& c) {
  return (b.position[0] - a.position[0]) * (c.position[1] - a.position[1]) -
         (b.position[1] - a.position[1]) * (c.position[0] - a.position[0]);
}

TEST(Facet, IsAnOctagonShadedTopToBottom) {
  const gfx::Rect r{100, 50, 200, 40};
  const float cut = 10;
  const gfx::Mesh mesh = front::facet_mesh(cut, r, 0xFFF0AD, 0x9C6736);
  ASSERT_EQ(mesh.vertices.size(), 8u);
  const float expected[8][2] = {{110, 50}, {290, 50}, {300, 60}, {300, 80}, {290, 90}, {110, 90}, {100, 80}, {100, 60}};
  for (int i = 0; i < 8; ++i) {
    EXPECT_FLOAT_EQ(mesh.vertices[i].position[0], expected[i][0]);
    EXPECT_FLOAT_EQ(mesh.vertices[i].position[1], expected[i][1]);
    EXPECT_EQ(mesh.vertices[i].colour[3], 255);
  }

  // The triangles all turn the same way (none is culled while another is drawn), and every point
  // of the octagon lies in exactly one of them, no point outside it in any: drawn translucent,
  // the plate blends once everywhere.
  ASSERT_EQ(mesh.indices.size() % 3, 0u);
  for (std::uint16_t i : mesh.indices) ASSERT_LT(i, mesh.vertices.size());
  for (std::size_t t = 0; t < mesh.indices.size(); t += 3) {
    const auto& [a, b, c] = std::tie(mesh.vertices[mesh.indices[t]], mesh.vertices[mesh.indices[t + 1]],
                                     mesh.vertices[mesh.indices[t + 2]]);
    EXPECT_GT(turn(a, b, c), 0) << "triangle " << t / 3;
  }
  int wrong = 0;
  for (float y = r.y - 2 + 0.13f; y < r.y + r.h + 2; y += 0.5f)
    for (float x = r.x - 2 + 0.17f; x < r.x + r.w + 2; x += 0.5f) {
      const float dx = std::min(x - r.x, r.x + r.w - x), dy = std::min(y - r.y, r.y + r.h - y);
      const bool inside = dx > 0 && dy > 0 && dx + dy > cut;
      gfx::Vertex p{};
      p.position[0] = x;
      p.position[1] = y;
      int covering = 0;
      for (std::size_t t = 0; t < mesh.indices.size(); t += 3) {
        const auto& a = mesh.vertices[mesh.indices[t]];
        const auto& b = mesh.vertices[mesh.indices[t + 1]];
        const auto& c = mesh.vertices[mesh.indices[t + 2]];
        covering += turn(a, b, p) > 0 && turn(b, c, p) > 0 && turn(c, a, p) > 0;
      }
      wrong += covering != (inside ? 1 : 0);
    }
  EXPECT_EQ(wrong, 0);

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

// Every button of the screen leaves its label room, clear of the sparkles (23 units in from each
// end, 7 across) where it carries them and inside the plate's 4-unit rim where it does not; the
// primary label of a size is never the smaller, and a wide button's never smaller than a narrow
// one's.
TEST(Theme, ButtonLabelsKeepClearOfTheirSparklesAndRim) {
  using front::Place;
  const Place buttons[] = {front::places::log_in,          front::places::create_account, front::places::play,
                           front::places::log_out,         front::places::previous_button,
                           front::places::next_button};
  for (const Place& place : buttons)
    for (bool primary : {true, false}) {
      SCOPED_TRACE(testing::Message() << place.plate.w << (primary ? " primary" : " secondary"));
      const screen::theme::ButtonLabel label = screen::theme::button_label(place.plate.w, primary);
      EXPECT_GT(place.plate.w - label.margin, 0);
      EXPECT_GE(label.margin / 2, label.stars ? 23 + 7 : 4);
    }
  for (float width : {120.0f, 136.0f, 230.0f, 230.5f, 288.0f}) {
    SCOPED_TRACE(width);
    EXPECT_GE(screen::theme::button_label(width, true).size, screen::theme::button_label(width, false).size);
    EXPECT_EQ(screen::theme::button_label(width, true).stars, width > 230) << "sparkles on wide buttons only";
    for (bool primary : {true, false})
      EXPECT_GE(screen::theme::button_label(288, primary).size, screen::theme::button_label(width, primary).size);
  }
}

}  // namespace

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
