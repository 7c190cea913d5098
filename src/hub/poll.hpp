#pragma once
// The body of the hub's poll thread: news and world status, sent to the hub over a channel.
#include <chrono>

#include "hub/world.hpp"
#include "platform/channel.hpp"
#include "platform/settings.hpp"

namespace hub {

// Pause between two poll cycles; news is fetched on every sixth cycle, starting with the first.
inline constexpr std::chrono::milliseconds poll_pause{10000};
inline constexpr unsigned news_every = 6;

// Runs until a send fails because the hub is gone. When no client can be built it sends one
// `World`(`Unreachable`) and returns without making a request.
void poll(const Settings& settings, const channel::Sender<Update>& updates,
          std::chrono::milliseconds pause = poll_pause);

}  // namespace hub
