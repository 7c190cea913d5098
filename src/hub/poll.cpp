#include "hub/poll.hpp"

#include <cstdint>
#include <thread>

#include "hub/documents.hpp"
#include "hub/service.hpp"
#include "platform/net/http.hpp"

namespace hub {

void poll(const Settings& settings, const channel::Sender<Update>& updates,
          std::chrono::milliseconds pause) {
  auto client = net::ServiceClient::create(settings);
  if (!client) {
    updates.send(World{Unreachable{}});
    return;
  }
  for (std::uint32_t cycle = 0;; ++cycle) {
    if (cycle % news_every == 0) {
      // A failed fetch or a rejected document sends nothing: the hub keeps its stories.
      if (auto body = get(*client, "news")) {
        if (auto stories = feed(*body)) {
          if (!updates.send(News{std::move(*stories)})) return;
        }
      }
    }
    if (!updates.send(World{check(*client)})) return;
    std::this_thread::sleep_for(pause);
  }
}

}  // namespace hub
