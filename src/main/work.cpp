#include "main/work.hpp"

#include <thread>
#include <utility>

#include "jobs/run.hpp"

namespace app {

channel::Receiver<updates::Event> work(updates::Input input, const Settings& settings) {
  auto [events, receiver] = channel::make<updates::Event>();
  // The job owns copies of everything it uses, so it may outlive the window task.
  std::thread([input = std::move(input), events = std::move(events), settings]() mutable {
    auto outcome = updates::run(std::move(input), events, settings);
    // A send fails only once the window task has dropped the receiver: nobody is left to tell.
    if (outcome)
      events.send(std::move(*outcome));
    else
      events.send(updates::Failed{outcome.error()});
  }).detach();
  return std::move(receiver);
}

}  // namespace app
