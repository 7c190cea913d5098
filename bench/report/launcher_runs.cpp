/*
 * Starts the launcher with the frame probe preloaded, then turns the probe's text file and
 * readings from /proc into the figures of the report. Both measurements take the same path:
 * probed_environment prepares the child, read_probe parses its file once the process is over, and
 * quantile condenses the samples. Start times are taken here and frame times inside the launcher,
 * and they are subtracted from each other, so both must come from the same monotonic clock. The
 * /proc readings need a live process and are therefore taken before it is stopped.
 */
#include "launcher_runs.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include <unistd.h>

#include "processes.hpp"

namespace bench {
namespace fs = std::filesystem;

namespace {

constexpr double ms_per_ns = 1e-6;

// In a real window when there is a display (scripts/bench.sh gives it Xvfb), as a player runs
// it. SDL's offscreen driver never throttles the swap: frames queue up in the software
// rasteriser until its own limit, and the memory figures would count the queue.
std::map<std::string, std::string> probed_environment(const fs::path& home, const fs::path& probe_out) {
  std::map<std::string, std::string> env{{"HOME", home.string()},
                                         {"LD_PRELOAD", QUILLMERE_PROBE_LIB},
                                         {"QUILLMERE_PROBE_OUT", probe_out.string()}};
  if (!std::getenv("DISPLAY")) env["SDL_VIDEODRIVER"] = "offscreen";
  return env;
}

// Resident KiB of the software rasteriser's own code (LLVM and the Mesa driver), which a
// machine with a GPU driver does not carry.
long rasteriser_code_kib(pid_t pid) {
  std::ifstream smaps("/proc/" + std::to_string(pid) + "/smaps");
  long total = 0;
  bool counted = false;
  for (std::string line; std::getline(smaps, line);) {
    // A mapping's header starts with its address range, as in "7f12a4000000-7f12a6000000", where
    // the dash is at position 12. Field lines such as "AnonHugePages:" also start with a hex digit
    // but have no dash that early. The header decides whether the Rss line below it counts.
    if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) && line.find('-') < 16) {
      counted = line.find("libLLVM") != std::string::npos || line.find("/dri/") != std::string::npos ||
                line.find("libgallium") != std::string::npos;
    } else if (counted && line.starts_with("Rss:")) {
      total += std::atol(line.c_str() + 4);
    }
  }
  return total;
}

double quantile(std::vector<double> values, double q) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto at = static_cast<std::size_t>(q * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(at, values.size() - 1)];
}

// User and system CPU of the whole process so far, in seconds; fields 14 and 15 of its stat.
double process_cpu_seconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The process name stands in parentheses and may itself hold spaces or a ')', so fields are
  // counted from the last one. Skipping ") " makes the first word read field 3.
  const std::size_t name_end = text.rfind(')');
  if (name_end == std::string::npos) return 0;
  std::istringstream fields(text.substr(name_end + 2));
  std::string field;
  long ticks = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i)
    if (i >= 14) ticks += std::atol(field.c_str());
  return static_cast<double>(ticks) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// Divides by the time that really passed, since a sleep may run over. 0.3 s of CPU in 10 s is 3 %,
// and several busy threads can exceed 100 %. The process must outlive the span, because the
// reading of an ended one is 0.
double cpu_percent_over(pid_t pid, std::chrono::seconds span) {
  const double before = process_cpu_seconds(pid);
  const auto start = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(span);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return 100.0 * (process_cpu_seconds(pid) - before) / wall;
}

// Unmaps the launcher's window on the X display (what a window manager does to a minimised
// window; Xvfb runs none); false without a display or xdotool.
bool hide_launcher_window() {
  if (!std::getenv("DISPLAY")) return false;
  return std::system("xdotool search --name '^Quillmere Launcher$' windowunmap >/dev/null 2>&1") == 0;
}

// The error_code form keeps polling from throwing; an error counts as "not there yet".
bool file_exists(const fs::path& file) {
  std::error_code ec;
  return fs::exists(file, ec);
}

}  // namespace

// A timed call reads the clock twice: the cost of one read falls inside driver_ns, the other stays
// in cpu_ns and is taken off here. For 5000000 ns of CPU, 3000000 in the driver and 100 calls at
// 300 ns a read, 1.97 ms remain.
double ProbeLog::own_ms(const ProbeFrame& f) const {
  return static_cast<double>(f.cpu_ns - f.driver_ns - f.timed_calls * clock_cost_ns) * ms_per_ns;
}

// A file that can't be opened gives an empty log, and lines of an unknown kind are passed over.
ProbeLog read_probe(const fs::path& file) {
  ProbeLog log;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string kind;
    words >> kind;
    if (kind == "frame") {
      ProbeFrame f;
      words >> f.at_ns >> f.cpu_ns >> f.driver_ns >> f.timed_calls >> f.resident_kib;
      // Drops a frame line with missing fields, such as one cut off when the process was stopped.
      if (!words) continue;
      words >> f.blit_ns;  // absent from older probes
      if (!log.first_drawn_ns) log.first_drawn_ns = f.at_ns;
      log.frames.push_back(f);
    } else if (kind == "open") {
      words >> log.opening_ns;
    } else if (kind == "clock") {
      words >> log.clock_cost_ns;
    } else if (kind == "read") {
      std::int64_t at = 0;
      // Lines are in time order, so a read-back before the first swap sets the time and the later
      // frame leaves it alone.
      if ((words >> at) && !log.first_drawn_ns) log.first_drawn_ns = at;
    }
  }
  return log;
}

// One failed run, or one that drew nothing, discards the whole measurement, so a median never
// rests on fewer runs than asked for.
std::optional<Startup> measure_startup(const fs::path& work, int runs, bool offscreen) {
  Startup startup;
  std::vector<double> opening_ms;
  const fs::path home = work / "home-startup";
  fs::create_directories(home);
  for (int i = 0; i < runs; ++i) {
    // Each run gets its own folder because the probe appends to its file, and an earlier run's
    // first frame would be taken for this one's. The two name prefixes keep both kinds of run
    // apart in one work folder.
    const fs::path folder = work / ((offscreen ? "startup-offscreen-" : "startup-") + std::to_string(i));
    fs::create_directories(folder);
    const fs::path probe = folder / "probe.txt";
    const std::int64_t exec_at = monotonic_ns();
    Launch launch;
    launch.program = QUILLMERE_LAUNCHER_BIN;
    launch.args = {"--preview"};
    launch.env = probed_environment(home, probe);
    if (offscreen) launch.env["SDL_VIDEODRIVER"] = "offscreen";
    launch.cwd = folder;
    launch.output = folder / "output.txt";
    const int status = run(launch);
    const ProbeLog log = read_probe(probe);
    if (status != 0 || !log.first_drawn_ns) return std::nullopt;
    startup.runs_ms.push_back(static_cast<double>(*log.first_drawn_ns - exec_at) * ms_per_ns);
    opening_ms.push_back(static_cast<double>(log.opening_ns) * ms_per_ns);
  }
  startup.median_ms = quantile(startup.runs_ms, 0.5);
  startup.opening_median_ms = quantile(opening_ms, 0.5);
  return startup;
}

// Needs the service running and a home folder without this release's manifest: one left by an
// earlier run would end the wait at once. The ticket line is handed over as the launcher's input.
std::optional<UpdateRun> measure_update(const fs::path& work, const DevRelease& release, const std::string& ticket_line) {
  using namespace std::chrono_literals;
  const fs::path home = work / "home-update";
  fs::create_directories(home);
  const fs::path probe = work / "update-probe.txt";
  const fs::path cached_manifest = home / "Library/Application Support/Quillmere/installed/macos-arm64" /
                                   (std::to_string(release.revision) + ".json");
  const std::int64_t exec_at = monotonic_ns();
  Launch launch;
  launch.program = QUILLMERE_LAUNCHER_BIN;
  launch.args = {"--resume"};
  launch.env = probed_environment(home, probe);
  launch.cwd = work;
  launch.input = ticket_line;
  launch.output = work / "update-output.txt";
  const pid_t pid = start(launch);
  if (pid < 0) return std::nullopt;

  UpdateRun result;
  std::optional<std::int64_t> ready_at;
  const auto give_up = std::chrono::steady_clock::now() + 120s;
  while (!ready_at && std::chrono::steady_clock::now() < give_up) {
    // Checked before the process is, so an update that finished just before the launcher ended
    // still counts. The 5 ms sleep sets the resolution of update_seconds.
    if (file_exists(cached_manifest)) ready_at = monotonic_ns();
    if (status_kib(pid, "VmHWM") == 0) break;  // it has ended
    std::this_thread::sleep_for(5ms);
  }
  if (!ready_at) {
    stop(pid);
    return std::nullopt;
  }
  result.update_seconds = static_cast<double>(*ready_at - exec_at) * 1e-9;
  // The ready screen: a second to settle, then frames as a player sees them.
  std::this_thread::sleep_for(5s);
  // The kernel keeps the high-water mark for the life of the process, so reading it now still
  // gives the peak of the update.
  result.peak_mib = static_cast<double>(status_kib(pid, "VmHWM")) / 1024.0;
  result.ready_mib = static_cast<double>(status_kib(pid, "VmRSS")) / 1024.0;
  result.rasteriser_code_mib = static_cast<double>(rasteriser_code_kib(pid)) / 1024.0;
  // Fixed before the CPU measurement starts, so that frames drawn once the window is being hidden
  // can be left out below.
  const std::int64_t shown_until = monotonic_ns() + 10'000'000'000;
  result.shown_cpu_percent = cpu_percent_over(pid, 10s);
  if (hide_launcher_window()) {
    std::this_thread::sleep_for(1s);
    result.hidden_cpu_percent = cpu_percent_over(pid, 10s);
  }
  stop(pid);

  const ProbeLog log = read_probe(probe);
  std::vector<double> own_ms, total_ms, blit_ms;
  for (const ProbeFrame& f : log.frames) {
    // Keeps frames from 1 s after the update up to the end of the shown span. With 5 s of settling
    // and 10 s of measuring, that is a window of about 14 s.
    if (f.at_ns < *ready_at + 1'000'000'000 || f.at_ns > shown_until) continue;
    own_ms.push_back(log.own_ms(f));
    total_ms.push_back(static_cast<double>(f.cpu_ns) * ms_per_ns);
    blit_ms.push_back(static_cast<double>(f.blit_ns) * ms_per_ns);
  }
  // With no frames in the window the figures below are 0, so this count tells a missing
  // measurement from a fast one.
  result.ready_frames = static_cast<int>(own_ms.size());
  result.frame_median_ms = quantile(own_ms, 0.5);
  result.frame_p95_ms = quantile(own_ms, 0.95);
  // Taken from the raw CPU figure, so the probe's clock reads are still in it. Each median is
  // taken on its own; the difference between two of them isn't the median of the driver's part.
  result.frame_with_driver_ms = quantile(total_ms, 0.5);
  result.frame_blits_ms = quantile(blit_ms, 0.5);
  return result;
}

}  // namespace bench
