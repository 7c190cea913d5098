#pragma once
// What every part of one screen frame reads, and the parts in drawing order.
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "front/geometry.hpp"
#include "front/places.hpp"
#include "hub/hub.hpp"
#include "platform/gfx/texture.hpp"
#include "screen/observatory.hpp"
#include "screen/screen.hpp"

namespace screen {

// The window task's drawing, with the hub and art it shows and the program time.
struct Frame : Drawing {
  const hub::Hub& hub;
  const Observatory& art;
  float t;  // program time, seconds

  // The mouse in a layout's design units.
  gfx::Vec2 mouse_in(const front::Layout& layout) const { return layout.design_point(mouse); }
};

namespace places = front::places;

void draw_background(const Frame& frame);
void draw_motes(const Frame& frame);
void draw_sky_stars(const Frame& frame);
void draw_figure(const Frame& frame, const std::optional<gfx::Texture>& portrait);
void draw_ready_panel(const Frame& frame);
void draw_signed_out_panel(const Frame& frame);
void draw_working_panel(const Frame& frame, const Progress& progress);
void draw_status_line(const Frame& frame);
void draw_reader(const Frame& frame);

// Replaces each "{}" of the pattern with the next argument.
std::string fill(std::string_view pattern, std::initializer_list<std::string_view> values);

}  // namespace screen
