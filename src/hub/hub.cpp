/*
 * Holds the hub's state between frames: a detached thread polls the service and sends updates over
 * a channel, refresh() drains them into the world status and the story list, and input() routes
 * the mouse and keys to the reader, the news card or the figure. Both paths share `stories`,
 * `selected` and `reading`.
 */
#include "hub/hub.hpp"

#include <thread>
#include <utility>
#include <variant>

#include "front/places.hpp"

namespace hub {
namespace {

namespace places = front::places;

channel::Receiver<Update> start_poll(const Settings& settings, std::chrono::milliseconds pause) {
  auto [sender, receiver] = channel::make<Update>();
  // The thread keeps its own copy of the settings, since it is detached and may outlive the
  // caller's.
  std::thread([settings, pause, sender = std::move(sender)] { poll(settings, sender, pause); })
      .detach();
  return std::move(receiver);
}

}  // namespace

Hub::Hub(const Settings& settings, std::chrono::milliseconds pause)
    : Hub(start_poll(settings, pause)) {}

Hub::Hub(channel::Receiver<Update> receiver)
    : updates(std::move(receiver)),
      stories(builtin_stories()),
      look(appearance::look()),
      look_read_at(std::chrono::steady_clock::now()) {}

void Hub::refresh() {
  for (;;) {
    auto message = updates.try_recv();
    auto* update = std::get_if<Update>(&message);
    if (update == nullptr) return;
    apply(std::move(*update));
  }
}

void Hub::apply(Update update) {
  if (auto* world_update = std::get_if<World>(&update)) {
    world = world_update->state;
    return;
  }
  // Never swap the list under an open story.
  if (reading) return;
  // The selection follows its story by title: if the selected one moved from place 0 to 2,
  // `selected` becomes 2; if it is gone, 0. `current` refers into the old list, so the search must
  // end before the move.
  auto& fresh = std::get<News>(update).stories;
  const std::string& current = stories[selected].title;
  std::size_t found = 0;
  for (std::size_t i = 0; i < fresh.size(); ++i) {
    if (fresh[i].title == current) {
      found = i;
      break;
    }
  }
  stories = std::move(fresh);
  selected = found;
}

// Adding size() first keeps the unsigned index from dropping below zero: with 3 stories, 0 becomes
// (0 + 3 - 1) % 3 = 2.
void Hub::previous_story() { selected = (selected + stories.size() - 1) % stories.size(); }

void Hub::next_story() { selected = (selected + 1) % stories.size(); }

bool Hub::input(const Controls& controls, gfx::Vec2 panel, gfx::Vec2 canvas, gfx::Vec2 figure) {
  if (reading) return input_reading(controls, canvas);
  if (controls.left || (controls.pressed && places::card_left_arrow.hit().contains(panel))) {
    previous_story();
    pass_to_preview(controls, figure);
    return false;
  }
  if (controls.right || (controls.pressed && places::card_right_arrow.hit().contains(panel))) {
    next_story();
    pass_to_preview(controls, figure);
    return false;
  }
  if ((controls.pressed && places::news_card.hit().contains(panel)) || controls.n) {
    reading = true;
    // Ends a drag in progress, because the preview gets no input while the reader is open and
    // would miss the button's release.
    preview.dragging = false;
    return true;
  }
  pass_to_preview(controls, figure);
  return false;
}

// While a story is open every input is the reader's; the figure gets nothing.
bool Hub::input_reading(const Controls& controls, gfx::Vec2 canvas) {
  if (controls.escape) {
    reading = false;
  } else if (controls.pressed) {
    if (places::close_box.hit().contains(canvas) || !places::reading_panel.hit().contains(canvas)) {
      reading = false;
    } else if (controls.left || places::previous_button.hit().contains(canvas)) {
      previous_story();
    } else if (controls.right || places::next_button.hit().contains(canvas)) {
      next_story();
    }
  } else if (controls.left) {
    previous_story();
  } else if (controls.right) {
    next_story();
  }
  // True even on the frame that closes the reader, so the closing click counts as consumed.
  return true;
}

void Hub::pass_to_preview(const Controls& controls, gfx::Vec2 figure) {
  preview.input_at(controls.pressed, controls.held, places::figure_drag_area.plate, places::figure_left_arrow.plate,
                   places::figure_right_arrow.plate, figure.x, figure.y);
}

}  // namespace hub
