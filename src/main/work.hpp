#pragma once
// Starting a job: the request moves into a detached worker thread that runs the update sequence
// and reports back through a channel the window task drains each frame.
#include "platform/channel.hpp"
#include "platform/settings.hpp"
#include "jobs/job.hpp"

namespace app {

// Runs `input` on a new detached thread and returns the receiving end of its events, which end
// with exactly one final event. Dropping the receiver abandons the job: it runs on to its end
// and its sends are ignored.
channel::Receiver<updates::Event> work(updates::Input input, const Settings& settings);

}  // namespace app
