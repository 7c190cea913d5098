#pragma once
// The real launcher, run with the frame probe preloaded (frame_probe.cpp): how long it takes
// from exec to its first drawn frame, and what a real update costs it in memory and what a
// ready-state frame costs its main thread.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "dev_service.hpp"

namespace bench {

struct ProbeFrame {
  std::int64_t at_ns = 0;      // monotonic, end of the frame's swap
  std::int64_t cpu_ns = 0;     // main thread, the whole frame
  std::int64_t driver_ns = 0;  // of which inside the timed GL calls and the swap
  long timed_calls = 0;
  long resident_kib = 0;
  std::int64_t blit_ns = 0;    // of driver_ns, in framebuffer blits (resolves, the copy to the window)
};

struct ProbeLog {
  std::optional<std::int64_t> first_drawn_ns;  // first swap, or a read-back before any swap
  std::int64_t clock_cost_ns = 0;               // of one thread-CPU clock read
  std::int64_t opening_ns = 0;                  // opening the window and its GL context
  std::vector<ProbeFrame> frames;

  // The launcher's own CPU in a frame: the driver's part and the probe's clock reads outside it
  // taken off.
  double own_ms(const ProbeFrame& f) const;
};
ProbeLog read_probe(const std::filesystem::path& file);

// Milliseconds from exec to the first drawn frame of "--preview" runs.
struct Startup {
  std::vector<double> runs_ms;
  double median_ms = 0;
  double opening_median_ms = 0;  // of which opening the window and its GL context
};
// `offscreen`: on SDL's offscreen driver even when there is a display.
std::optional<Startup> measure_startup(const std::filesystem::path& work, int runs, bool offscreen);

// A "--resume" launcher taking a ticket through a whole update of the release: the game zip's
// download, check and install, then the ready state.
struct UpdateRun {
  double update_seconds = 0;   // from exec to the cached manifest (the job's last step)
  double peak_mib = 0;         // resident high-water mark, reached during the update
  double ready_mib = 0;        // resident in the ready state afterwards
  double rasteriser_code_mib = 0;  // of which the software rasteriser's code pages
  int ready_frames = 0;        // frames measured in the ready state
  double frame_median_ms = 0;  // main-thread CPU per frame, without the driver's part
  double frame_p95_ms = 0;
  double frame_with_driver_ms = 0;  // median of the same frames, driver included
  double frame_blits_ms = 0;        // median of their blits: target resolves, the copy to the window
  // The whole process's CPU (all threads) over 10 s of the ready state, in % of one core: the
  // window shown, then hidden as a window manager hides it when it minimises it (unmapped).
  double shown_cpu_percent = 0;
  std::optional<double> hidden_cpu_percent;  // none when the window could not be hidden
};
std::optional<UpdateRun> measure_update(const std::filesystem::path& work, const DevRelease& release,
                                        const std::string& ticket_line);

}  // namespace bench
