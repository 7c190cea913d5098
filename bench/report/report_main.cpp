// bench_report: every performance limit of the launcher measured on this machine in one run and
// printed side by side with its target. Run by scripts/bench.sh on the optimised build.
//   - `person`: model_bench (Google Benchmark), median of repetitions;
//   - download, verify and install of a 128 MiB artifact over loopback HTTPS: download_bench,
//     next to curl + sha256sum and OpenSSL's SHA-256 of the same bytes;
//   - the real launcher with the frame probe preloaded: exec to first frame of "--preview", and
//     a "--resume" run through a whole update of a 128 MiB game with its memory and ready frames.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include <X11/Xlib.h>

#include <nlohmann/json.hpp>

#include "delta_section.hpp"
#include "dev_service.hpp"
#include "launcher_runs.hpp"
#include "processes.hpp"

namespace {

namespace fs = std::filesystem;
using bench::Launch;

// The same size twice, 128 x 1,048,576 bytes and 128 MiB, so the two constants must change
// together.
constexpr std::uint64_t artifact_size = 134'217'728;
constexpr double artifact_mib = 128.0;

// Google Benchmark's JSON report of one program, or null when it failed.
nlohmann::json benchmark_json(const std::string& program, std::vector<std::string> args, const fs::path& work,
                              const std::string& name) {
  const fs::path out = work / (name + ".json");
  // The JSON goes to a file of its own, apart from the console text in the .txt file, which is
  // where a failed row sends the reader.
  args.push_back("--benchmark_out=" + out.string());
  args.push_back("--benchmark_out_format=json");
  Launch launch;
  launch.program = program;
  launch.args = std::move(args);
  launch.output = work / (name + ".txt");
  if (bench::run(launch) != 0) return nullptr;
  // With exceptions off, a broken report parses to a discarded value. That is no object, so entry
  // finds nothing in it, just as with the null of a failed run.
  return nlohmann::json::parse(bench::read_text(out), nullptr, false);
}

// The first entry whose name starts with `prefix` (and is the named aggregate, when given).
const nlohmann::json* entry(const nlohmann::json& report, const std::string& prefix, const char* aggregate = nullptr) {
  if (!report.is_object() || !report.contains("benchmarks")) return nullptr;
  for (const auto& b : report["benchmarks"]) {
    // A run that ended in an error carries no usable figures, so a later entry with the same
    // prefix may still be taken.
    if (b.contains("error_occurred") && b["error_occurred"].get<bool>()) continue;
    if (!b["name"].get<std::string>().starts_with(prefix)) continue;
    // With repetitions, one prefix matches several aggregates (mean, median and so on), and only
    // this field tells them apart.
    if (aggregate && b.value("aggregate_name", "") != aggregate) continue;
    // The pointer reaches into the caller's report, which must outlive it; the report functions
    // keep theirs in a local for that reason.
    return &b;
  }
  return nullptr;
}

// A missing entry or key counts as 0, so callers check the entries they divide by before they use
// them.
double number(const nlohmann::json* b, const char* key) { return b && b->contains(key) ? (*b)[key].get<double>() : 0; }

// An empty `met` leaves the last column blank, for figures that have no target of their own.
void row(const char* what, const std::string& result, const std::string& target, std::optional<bool> met) {
  std::printf("  %-44s %-34s %-22s %s\n", what, result.c_str(), target.c_str(),
              !met ? "" : *met ? "met" : "MISSED");
}

// All three doubles are always passed, and snprintf ignores those the pattern doesn't use. A
// pattern may therefore hold at most three conversions, each for a double; text beyond 159
// characters is cut off.
std::string format(const char* pattern, double a, double b = 0, double c = 0) {
  char text[160];
  std::snprintf(text, sizeof text, pattern, a, b, c);
  return text;
}

// The figures mean little on a busy machine; the report says how busy it was.
std::string load_average() {
  std::ifstream in("/proc/loadavg");
  double one = 0;
  in >> one;
  // An unreadable file leaves the figure at 0.0.
  return format("%.1f", one);
}

std::string cpu_model() {
  std::ifstream in("/proc/cpuinfo");
  // The first core's line stands for the whole machine; the + 2 steps over the colon and the space
  // after it.
  for (std::string line; std::getline(in, line);)
    if (line.starts_with("model name")) return line.substr(line.find(':') + 2);
  return "unknown CPU";
}

void report_person(const fs::path& work) {
  // Only aggregates are written, so the entries looked up below are the median and the minimum
  // over nine repetitions, not single runs.
  const auto report = benchmark_json(QUILLMERE_MODEL_BENCH, {"--benchmark_repetitions=9", "--benchmark_report_aggregates_only=true"},
                                     work, "model");
  std::printf("\nFigure build (person, every portrait frame)\n");
  for (const char* look : {"default_look", "heaviest_look", "slowest_look"}) {
    const auto* median = entry(report, look, "median");
    const auto* fastest = entry(report, look, "min");
    // One missing look counts as a missed target, but the other looks are still reported.
    if (!median) {
      row(look, "failed (see model.txt)", "< 0.25 ms", false);
      continue;
    }
    // A median of 180 microseconds becomes 0.180 ms and meets the target.
    const double ms = number(median, "cpu_time") / 1000.0;  // reported in microseconds
    // Without a "min" aggregate the median is shown in its place.
    const double best = fastest ? number(fastest, "cpu_time") / 1000.0 : ms;
    row(look, format("%.3f ms median, %.3f fastest, %.0f vertices", ms, best, number(median, "vertices")),
        "< 0.25 ms", ms < 0.25);
    if (median->contains("label")) std::printf("    %s\n", (*median)["label"].get<std::string>().c_str());
  }
}

void report_download(const fs::path& work) {
  const auto report = benchmark_json(QUILLMERE_DOWNLOAD_BENCH, {}, work, "download");
  const auto* install = entry(report, "BM_DownloadVerifyInstall");
  const auto* curl = entry(report, "BM_CurlThenSha256sum");
  const auto* sha = entry(report, "BM_Sha256Limit");
  const auto* in_memory = entry(report, "BM_DownloadOnly");
  const auto* write = entry(report, "BM_AtomicWrite");
  std::printf("\nDownload, verify and install of a 128 MiB artifact over loopback HTTPS (ms, MiB/s)\n");
  // These three are needed for the ratios below. The in-memory and write figures only split up the
  // install time, so their row is left out when either is absent.
  if (!install || !curl || !sha) {
    row("download bench", "failed (see download.txt)", "", false);
    return;
  }
  const double install_ms = number(install, "real_time"), curl_ms = number(curl, "real_time"),
               sha_ms = number(sha, "real_time");
  // Takes milliseconds: 128 MiB in 500 ms is 128 / 0.5 = 256 MiB/s.
  const auto speed = [](double ms) { return artifact_mib / (ms / 1000.0); };
  row("updates::install (download, SHA-256, write)", format("%.0f ms, %.0f MiB/s", install_ms, speed(install_ms)), "",
      std::nullopt);
  row("  curl -o file, then sha256sum", format("%.0f ms, %.0f MiB/s", curl_ms, speed(curl_ms)), "", std::nullopt);
  row("  OpenSSL EVP SHA-256 of the same bytes", format("%.0f ms, %.0f MiB/s", sha_ms, speed(sha_ms)), "", std::nullopt);
  if (in_memory && write)
    row("  of which: into memory / atomic_write+fsync",
        format("%.0f ms / %.0f ms", number(in_memory, "real_time"), number(write, "real_time")), "", std::nullopt);
  // Above 1 the install is faster than curl with sha256sum. An install of 500 ms against 450 ms
  // gives 0.90 x, which meets 0.8.
  const double ratio = curl_ms / install_ms;
  row("speed against curl + sha256sum", format("%.2f x", ratio), ">= 0.8 x", ratio >= 0.8);
  // Hashing alone is the floor for a verified install, so this ratio shows what everything else
  // adds: 500 ms over 260 ms is 1.92 x, just within the limit.
  const double over_limit = install_ms / sha_ms;
  row("time against the SHA-256 limit", format("%.2f x", over_limit), "<= 2 x", over_limit <= 2.0);
  // The whole artifact is allowed for, and the limit applies to the rest: a peak of 180 MiB leaves
  // 52 MiB and passes.
  const double peak = number(install, "peak_rss_MiB");
  row("peak resident of the downloading process", format("%.0f MiB (artifact + %.0f)", peak, peak - artifact_mib),
      "<= artifact + 64 MiB", peak - artifact_mib <= 64.0);
}

void report_startup(const fs::path& work, bool offscreen) {
  const char* what = offscreen ? "exec to first frame, --preview, offscreen" : "exec to first drawn frame, --preview";
  // Seven runs; the target is held against their median, so one slow start doesn't decide the
  // result, while the individual times are printed below it.
  const auto startup = bench::measure_startup(work, 7, offscreen);
  if (!startup) {
    row(what, "failed", "< 150 ms", false);
    return;
  }
  std::string runs;
  for (double ms : startup->runs_ms) runs += format(" %.0f", ms);
  row(what, format("%.0f ms median", startup->median_ms), "< 150 ms", startup->median_ms < 150.0);
  std::printf("  %-44s %s\n", "  each run (ms)", runs.c_str());
  row("  of which opening the window and GL context", format("%.0f ms median", startup->opening_median_ms), "",
      std::nullopt);
}

// An X server whose last client leaves resets itself, and the next client waits for that; a
// desktop always has other clients. Holding a connection for the start-up runs keeps each run
// from paying for the previous one's reset.
struct DisplayHeld {
  // Null without DISPLAY or when the connection fails; the runs then go ahead without a held
  // connection.
  Display* display = std::getenv("DISPLAY") ? XOpenDisplay(nullptr) : nullptr;
  DisplayHeld() = default;
  // A copy would close the same connection a second time.
  DisplayHeld(const DisplayHeld&) = delete;
  DisplayHeld& operator=(const DisplayHeld&) = delete;
  ~DisplayHeld() {
    if (display) XCloseDisplay(display);
  }
};

void report_launcher(const fs::path& work) {
  std::printf("\nThe launcher itself (%s, Mesa llvmpipe; frame probe preloaded)\n",
              std::getenv("DISPLAY") ? "a real window on the X display" : "SDL offscreen, no display");
  // The steps build on each other: the release is published first, the service serves it, and the
  // update run needs both along with a ticket. A failed step prints its row and ends this section
  // only.
  const auto release = bench::publish_release(work, artifact_size);
  if (!release) {
    row("release with a 128 MiB game", "failed (see release-tool.log)", "", false);
    return;
  }
  const pid_t service = bench::start_service(*release, work / "service.log");
  if (service < 0) {
    row("development service", "did not start (port taken?)", "", false);
    return;
  }

  {
    // The braces close the held connection as soon as these start-up runs are over, before the
    // offscreen runs and the update.
    const DisplayHeld held;
    report_startup(work, false);
  }
  // Without a display the pass above is the only one.
  if (std::getenv("DISPLAY")) report_startup(work, true);

  const auto ticket = bench::ticket_line("benchwizard");
  if (!ticket) {
    // From the service's start on, each way out of this function has to stop it, or it would
    // outlive the report.
    bench::stop(service);
    row("update run", "no ticket from the sign-in site", "", false);
    return;
  }
  const auto measured = bench::measure_update(work, *release, *ticket);
  // Stopped before the result is looked at, so a failed run and a good one both end the service.
  bench::stop(service);
  if (!measured) {
    row("update run", "did not reach the ready state", "", false);
    return;
  }
  const bench::UpdateRun update = *measured;
  // Bytes to MiB, to match the memory figures this size is added to in the last row.
  const double zip_mib = static_cast<double>(release->game_zip_size) / (1 << 20);
  row("update with the game zip, exec to Ready", format("%.1f s (zip %.1f MiB)", update.update_seconds, zip_mib), "",
      std::nullopt);
  row("ready-state frame, main-thread CPU", format("%.2f ms median, p95 %.2f", update.frame_median_ms, update.frame_p95_ms),
      "< 2 ms", update.frame_median_ms < 2.0);
  row("  the same frames with the driver's part", format("%.2f ms median (%.0f frames)", update.frame_with_driver_ms,
                                                         static_cast<double>(update.ready_frames)),
      "", std::nullopt);
  row("    of which blits: resolves, frame to window", format("%.2f ms median", update.frame_blits_ms), "",
      std::nullopt);
  row("resident in the ready state", format("%.0f MiB", update.ready_mib), "< 120 MiB", update.ready_mib < 120.0);
  // Takes the code pages of LLVM and Mesa off the resident figure for comparison; the target above
  // is still held against the full figure.
  row("  less the software rasteriser's code pages",
      format("%.0f MiB (LLVM and Mesa: %.0f)", update.ready_mib - update.rasteriser_code_mib, update.rasteriser_code_mib),
      "", std::nullopt);
  row("launcher CPU over 10 s, ready, window shown", format("%.1f %% of a core", update.shown_cpu_percent), "",
      std::nullopt);
  if (update.hidden_cpu_percent) {
    // The hidden share is relative to the shown one: 0.10 % against 8.0 % of a core is 0.0125,
    // printed as 1.2 or 1.3 % and met. The lower bound avoids a division by zero when the shown
    // figure is 0.
    const double share = *update.hidden_cpu_percent / std::max(update.shown_cpu_percent, 1e-9);
    row("  the same, window minimised (unmapped)",
        format("%.2f %% of a core (%.1f %% of shown)", *update.hidden_cpu_percent, 100.0 * share),
        "<= 2 % of shown", share <= 0.02);
  } else {
    // A window that could not be hidden leaves the target unproven, which is reported as missed.
    row("  the same, window minimised (unmapped)", "could not hide the window (xdotool?)", "<= 2 % of shown", false);
  }
  // Growth is counted from the ready state. With 100 MiB ready, a peak of 260 and a zip of 100, it
  // is 160 against a limit of 164.
  const double growth = update.peak_mib - update.ready_mib;
  row("peak resident during the update", format("%.0f MiB (ready + %.0f)", update.peak_mib, growth),
      "<= ready + zip + 64", growth <= zip_mib + 64.0);
}

}  // namespace

// Sections to run: every one by default, or those named on the command line (person, download,
// launcher, delta), so one part can be measured again on its own.
bool wanted(int argc, char** argv, std::string_view section) {
  // A name that matches no section isn't reported as an error; it simply selects nothing.
  if (argc < 2) return true;
  for (int i = 1; i < argc; ++i)
    if (section == argv[i]) return true;
  return false;
}

int main(int argc, char** argv) {
  // The process id gives runs at the same time separate folders.
  const fs::path work = fs::temp_directory_path() / ("quillmere-bench-" + std::to_string(::getpid()));
  fs::create_directories(work);
  std::printf("Quillmere launcher benchmarks on %s, %ld cores, load average %s\n", cpu_model().c_str(),
              ::sysconf(_SC_NPROCESSORS_ONLN), load_average().c_str());
  std::printf("  %-44s %-34s %-22s %s\n", "measure", "result", "target", "");
  // Flushed before each section, since output sent to a pipe or file is buffered and finished rows
  // would otherwise stay unseen during the long runs that follow.
  std::fflush(stdout);
  if (wanted(argc, argv, "person")) report_person(work);
  std::fflush(stdout);
  if (wanted(argc, argv, "download")) report_download(work);
  std::fflush(stdout);
  if (wanted(argc, argv, "launcher")) report_launcher(work);
  std::fflush(stdout);
  if (wanted(argc, argv, "delta")) bench::report_delta(work);
  // Read again to compare with the figure in the heading: a clear rise beyond the benchmarks' own
  // work suggests something else was running.
  std::printf("\nLoad average at the end: %s\n", load_average().c_str());
  std::printf("Logs and JSON reports: %s (removed unless QUILLMERE_BENCH_KEEP is set)\n", work.c_str());
  if (!std::getenv("QUILLMERE_BENCH_KEEP")) fs::remove_all(work);
  // A missed target shows only in its row; the exit status stays 0.
  return 0;
}
