#include "delta_section.hpp"

#include <signal.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <thread>

#include "delta_bundles.hpp"
#include "dev_paths.hpp"
#include "dev_service.hpp"
#include "line_relay.hpp"
#include "processes.hpp"

namespace bench {
namespace fs = std::filesystem;

namespace {

const fs::path install_root = "Library/Application Support/Quillmere/installed/macos-arm64";

struct Tools {
  fs::path work, data, log;
  std::string origin, username, ticket;
};

bool release_tool(const Tools& t, const std::vector<std::string>& args) {
  Launch launch;
  launch.program = QUILLMERE_RELEASE_BIN;
  launch.args = args;
  launch.output = t.work / "release-tool.log";
  return run(launch) == 0;
}

// Body bytes the service has logged as sent so far.
std::uint64_t service_bytes(const Tools& t) {
  static const std::regex line(R"(sent (\d+) body bytes of)");
  const std::string log = read_text(t.log);
  std::uint64_t sum = 0;
  for (std::sregex_iterator it(log.begin(), log.end(), line), end; it != end; ++it) sum += std::stoull((*it)[1]);
  return sum;
}

// The service writes its count when it lets go of an answer, just after the last byte.
std::uint64_t settled_bytes(const Tools& t) {
  std::uint64_t before = service_bytes(t);
  for (int i = 0; i < 50; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::uint64_t now = service_bytes(t);
    if (now == before && i > 2) return now;
    before = now;
  }
  return before;
}

struct JobRun {
  bool ready = false;
  double ms = 0;
  std::uint64_t fetched = 0;
  int requests = 0;
  int round_trips = 0;  // dependent ones, up to the first range of a pack
};

// The requests of one run, from the service's log of when each was asked and answered.
struct Asked {
  int status;
  long long asked, answered;
};
std::vector<Asked> requests_in(const std::string& log) {
  static const std::regex line(R"(quillmere-service: GET \S+ (\d+) from port \d+ asked at (\d+) ms, answered at (\d+) ms)");
  std::vector<Asked> out;
  for (std::sregex_iterator it(log.begin(), log.end(), line), end; it != end; ++it)
    out.push_back({std::stoi((*it)[1]), std::stoll((*it)[2]), std::stoll((*it)[3])});
  std::sort(out.begin(), out.end(), [](const Asked& a, const Asked& b) { return a.asked < b.asked; });
  return out;
}

// How many answers, one waiting for another, come before the first pack range (206) is asked
// for, that one included: a request waited for an answer when it was asked at least most of a
// round trip after that answer was complete (independent requests leave together).
int round_trips_to_first_range(const std::vector<Asked>& asked, long long round_trip_ms) {
  std::vector<int> depth(asked.size(), 1);
  for (std::size_t i = 0; i < asked.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j)
      if (asked[j].answered + round_trip_ms * 8 / 10 <= asked[i].asked) depth[i] = std::max(depth[i], depth[j] + 1);
    if (asked[i].status == 206) return depth[i];
  }
  return 0;
}

// The update job in `home` against `origin` (the service, or a relay in front of it); with
// `cut_at`, killed once the download's progress reaches it.
JobRun update(const Tools& t, const fs::path& home, std::optional<double> cut_at = std::nullopt,
              const std::string& origin = {}, long long round_trip_ms = 0) {
  fs::create_directories(home);
  const std::uint64_t before = settled_bytes(t);
  const std::size_t log_before = read_text(t.log).size();
  const fs::path out = home.parent_path() / (home.filename().string() + "-job.txt");
  Launch launch;
  launch.program = QUILLMERE_DELTA_JOB_BIN;
  launch.args = {origin.empty() ? t.origin : origin, t.username, t.ticket};
  launch.env = {{"HOME", home.string()}};
  launch.output = out;
  const auto start_at = std::chrono::steady_clock::now();
  const pid_t pid = bench::start(launch);
  JobRun result;
  if (pid < 0) return result;
  int status = -1;
  if (cut_at) {
    for (;;) {
      const std::string text = read_text(out);
      const auto at = text.rfind("progress ");
      const double last = at == std::string::npos ? 0 : std::atof(text.c_str() + at + 9);
      if (last >= *cut_at || text.find("Ready") != std::string::npos) break;
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    ::kill(pid, SIGKILL);
    status = wait_for(pid);
  } else {
    status = wait_for(pid);
  }
  result.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_at).count();
  result.ready = status == 0;
  result.fetched = settled_bytes(t) - before;
  const std::string log = read_text(t.log);
  const auto asked = requests_in(log.substr(std::min(log_before, log.size())));
  result.requests = static_cast<int>(asked.size());
  result.round_trips = round_trips_to_first_range(asked, round_trip_ms);
  return result;
}

// The modelled line: 25 ms each way and 50 Mbit/s unless QUILLMERE_LINE_ONE_WAY_MS or
// QUILLMERE_LINE_MBIT say otherwise (scripts/bench.sh --one-way-ms / --mbit).
Line modelled_line() {
  Line line;
  if (const char* ms = std::getenv("QUILLMERE_LINE_ONE_WAY_MS")) line.one_way = std::chrono::milliseconds(std::atoi(ms));
  if (const char* mbit = std::getenv("QUILLMERE_LINE_MBIT")) line.bits_per_second = std::atof(mbit) * 1e6;
  return line;
}

void copy_home(const fs::path& from, const fs::path& to) {
  fs::create_directories(to);
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
}

// The release as the service publishes it, with its bundle index or without.
bool publish(const Tools& t, const fs::path& app, int revision, bool index) {
  return release_tool(t, {"publish", "--data", t.data.string(), "--game-bundle", app.string(), "--launcher",
                          QUILLMERE_LAUNCHER_BIN, "--version", "2." + std::to_string(revision), "--revision",
                          std::to_string(revision), "--launcher-build", "16", "--index", index ? "yes" : "no"});
}

std::uint64_t zip_size(const Tools& t) {
  // The manifest names it; the largest artifact of the latest publish is the zip in practice,
  // but the manifest says so exactly.
  const std::string manifest = read_text(t.data / "releases/macos-arm64.json");
  static const std::regex bundle(R"(\\"bundle\\":\{\\"sha256\\":\\"[0-9a-f]{64}\\",\\"size\\":(\d+))");
  std::smatch m;
  return std::regex_search(manifest, m, bundle) ? std::stoull(m[1]) : 0;
}

void line(const char* text) { std::printf("  %s\n", text), std::fflush(stdout); }

std::string fixed2(double value, int digits = 2) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", digits, value);
  return text;
}

}  // namespace

void report_delta(const fs::path& root) {
  std::printf("\nDelta updates through the bundle index (bytes as the development service counted them)\n");
  Tools t;
  t.work = root / "delta";
  t.data = t.work / "service-data";
  t.log = t.work / "service.log.out";
  fs::create_directories(t.data);

  const fs::path v1 = t.work / "v1/Quillmere.app";
  fs::create_directories(v1.parent_path());
  const std::string icon = std::string(dev::build_dir) + "/generated/Quillmere.icns";
  // The game's executable: the launcher of one commit; the rebuilt one is of another commit
  // (scripts/bench.sh builds both). Without them, this build's launcher and no rebuild scenario.
  const char* base_exe = std::getenv("QUILLMERE_DELTA_BASE_EXE");
  const char* new_exe = std::getenv("QUILLMERE_DELTA_NEW_EXE");
  const fs::path first_exe = base_exe ? fs::path(base_exe) : fs::path(QUILLMERE_LAUNCHER_BIN);
  std::optional<fs::path> rebuilt;
  if (base_exe && new_exe) rebuilt = fs::path(new_exe);
  if (!release_tool(t, {"bundle", "game", "--executable", first_exe.string(), "--icon", icon, "--version", "2.0",
                        "--out", v1.string()}) ||
      !fill_first_release(v1, QUILLMERE_SERVICE_BIN) || !release_tool(t, {"seal", v1.string()}) ||
      !publish(t, v1, 1, true) ||
      // The history counts a release's index once its manifest is known to be the one served;
      // every scenario below starts again from this history after other manifests were served.
      !release_tool(t, {"refresh", "--data", t.data.string()})) {
    line("publishing the first release failed (see release-tool.log)");
    return;
  }
  const fs::path history = t.data / "releases/delta-history.json";
  const std::string first_history = read_text(history);
  const std::uint64_t zip1 = zip_size(t);
  std::ofstream(t.data / "status.json") << R"({"players":128,"capacity":500,"maintenance":false})";
  fs::copy_file(std::string(dev::source_dir) + "/service/demo/news.json", t.data / "news.json");
  std::ofstream(t.data / "accounts.json") << R"({"accounts":[]})";
  DevRelease release;
  release.data = t.data;
  const pid_t service = start_service(release, t.work / "service.log");
  if (service < 0) {
    line("the development service did not start (port taken?)");
    return;
  }
  t.origin = "https://127.0.0.1:" + std::to_string(dev::service_port);
  const auto ticket = ticket_line("deltawizard");
  if (!ticket) {
    stop(service);
    line("no ticket from the sign-in site");
    return;
  }
  t.username = "deltawizard";
  t.ticket = ticket->substr(ticket->find("\"ticket\":\"") + 10, 64);

  char text[512];
  // A first install through the index, uninterrupted, then cut at 25, 50 and 90 % and resumed.
  const fs::path base_home = t.work / "home-base";
  const JobRun first = update(t, base_home);
  if (!first.ready) {
    stop(service);
    line("the first install through the index did not end Ready (see home-base-job.txt)");
    return;
  }
  std::snprintf(text, sizeof text, "first install through the index: fetched %llu of %llu zip bytes, %.0f ms",
                static_cast<unsigned long long>(first.fetched), static_cast<unsigned long long>(zip1), first.ms);
  line(text);
  for (double cut : {0.25, 0.5, 0.9}) {
    const fs::path home = t.work / ("home-cut-" + std::to_string(static_cast<int>(cut * 100)));
    const JobRun killed = update(t, home, cut);
    const JobRun resumed = update(t, home);
    const double ratio = static_cast<double>(killed.fetched + resumed.fetched) / static_cast<double>(first.fetched);
    std::snprintf(text, sizeof text, "resume after a kill at %2.0f%%: fetched %.3fx of one install (%llu + %llu) %s",
                  cut * 100, ratio, static_cast<unsigned long long>(killed.fetched),
                  static_cast<unsigned long long>(resumed.fetched),
                  !resumed.ready ? "FAILED" : ratio <= 1.05 ? "met (<= 1.05x)" : "MISSED (<= 1.05x)");
    line(text);
  }
  // The same first install from the zip (the same bundle published without its index).
  int revision = 2;
  if (!publish(t, v1, revision++, false)) return stop(service), line("publishing without the index failed");
  const JobRun zip_first = update(t, t.work / "home-zip-first");
  std::snprintf(text, sizeof text, "first install from the zip: %.0f ms; through the index %.0f ms %s", zip_first.ms,
                first.ms, first.ms <= zip_first.ms ? "met (no slower)" : "MISSED (no slower)");
  line(text);

  // The same updates again over a modelled home line: a relay in front of the service.
  const Line modelled = modelled_line();
  const auto relay = LineRelay::start(dev::service_port, modelled);
  if (!relay) return stop(service), line("the line relay could not listen");
  const std::string line_origin = "https://127.0.0.1:" + std::to_string(relay->port());
  const long long round_trip = 2 * modelled.one_way.count();
  const std::string line_name = std::to_string(round_trip) + " ms, " + fixed2(modelled.bits_per_second / 1e6, 0) + " Mbit/s";
  std::vector<std::string> over_line;
  std::vector<double> line_ratios;
  int many_small_requests = -1;

  for (const Scenario& s : scenarios(rebuilt)) {
    const fs::path app = t.work / s.name / "Quillmere.app";
    copy_home(v1.parent_path(), app.parent_path());
    bool built = s.change(app);
    if (built && s.executable_changes) {
      // A new game build declares its executable's digest: the Info.plist of a fresh bundle.
      const fs::path fresh = t.work / (s.name + "-plist") / "Quillmere.app";
      fs::create_directories(fresh.parent_path());
      built = release_tool(t, {"bundle", "game", "--executable", (app / "Contents/MacOS/quillmere").string(), "--icon",
                               icon, "--version", "2.0", "--out", fresh.string()});
      if (built) fs::copy_file(fresh / "Contents/Info.plist", app / "Contents/Info.plist", fs::copy_options::overwrite_existing);
    }
    if (!built || !release_tool(t, {"seal", app.string()})) {
      line(("scenario " + s.name + ": could not be built (see release-tool.log)").c_str());
      continue;
    }
    const std::uint64_t fixed = fixed_chunk_bytes(v1, app);
    const Changed changed = changed_files(v1, app);
    // The whole-zip update: the same release without its index, installed over a copy of the
    // installed game with its bundle taken away (so the zip is fetched, unpacked and checked
    // whatever changed).
    if (!publish(t, app, revision++, false)) {
      line(("scenario " + s.name + ": publishing failed (see release-tool.log)").c_str());
      continue;
    }
    const std::uint64_t zip = zip_size(t);
    const fs::path zip_home = t.work / ("home-" + s.name + "-zip");
    copy_home(base_home, zip_home);
    fs::remove_all(zip_home / install_root / "Quillmere.app");
    const JobRun whole = update(t, zip_home);
    const fs::path zip_line_home = t.work / ("home-" + s.name + "-zip-line");
    copy_home(base_home, zip_line_home);
    fs::remove_all(zip_line_home / install_root / "Quillmere.app");
    const JobRun whole_line = update(t, zip_line_home, std::nullopt, line_origin, round_trip);
    // Through the index, patched from the first release only (as the installed game is).
    std::ofstream(history, std::ios::trunc) << first_history;
    if (!publish(t, app, revision++, true)) {
      line(("scenario " + s.name + ": publishing with the index failed (see release-tool.log)").c_str());
      continue;
    }
    const fs::path delta_home = t.work / ("home-" + s.name + "-delta");
    copy_home(base_home, delta_home);
    const JobRun delta = update(t, delta_home);
    const fs::path delta_line_home = t.work / ("home-" + s.name + "-delta-line");
    copy_home(base_home, delta_line_home);
    const JobRun delta_line = update(t, delta_line_home, std::nullopt, line_origin, round_trip);
    const double line_ratio = delta_line.ms / whole_line.ms;
    line_ratios.push_back(line_ratio);
    over_line.push_back(std::string(delta_line.ready && whole_line.ready ? "" : "NOT READY: ") + "delta " + s.name +
                        " over " + line_name + ": " + std::to_string(std::lround(delta_line.ms)) + " ms vs zip " +
                        std::to_string(std::lround(whole_line.ms)) + " ms (" + fixed2(line_ratio) + "x), " +
                        std::to_string(delta_line.requests) + " requests, " + std::to_string(delta_line.round_trips) +
                        " round trips before the first pack byte");
    if (s.name == "many-small") many_small_requests = delta_line.requests;
    const double percent = 100.0 * static_cast<double>(delta.fetched) / static_cast<double>(zip);
    std::printf("delta %s: fetched %llu of %llu (%.2f%%), %.0f ms vs zip %.0f ms\n", s.name.c_str(),
                static_cast<unsigned long long>(delta.fetched), static_cast<unsigned long long>(zip), percent,
                delta.ms, whole.ms);
    if (s.percent_target > 0)
      line((std::string("  ") + (percent < s.percent_target ? "under" : "NOT under") + " " +
            std::to_string(static_cast<int>(s.percent_target)) + "% of the zip: " + (percent < s.percent_target ? "met" : "MISSED"))
               .c_str());
    const double time_ratio = delta.ms / whole.ms;
    std::snprintf(text, sizeof text, "  %s; fixed 1 MiB chunks would fetch %llu (%s); time %.2fx of the zip (%s)",
                  delta.ready && whole.ready ? "both Ready" : "NOT READY", static_cast<unsigned long long>(fixed),
                  delta.fetched < fixed ? "fewer: met" : "MISSED", time_ratio,
                  time_ratio <= 0.3 ? "<= 0.3x: met" : "<= 0.3x: MISSED");
    line(text);
    const double of_changed = 100.0 * static_cast<double>(delta.fetched) / static_cast<double>(changed.deflate);
    std::snprintf(text, sizeof text, "  the changed files alone: %llu zstd, %llu zipped; fetched %.1f%% of them zipped%s",
                  static_cast<unsigned long long>(changed.zstd), static_cast<unsigned long long>(changed.deflate),
                  of_changed,
                  s.executable_changes ? (of_changed < 35.0 ? " (< 35%: met)" : " (< 35%: MISSED)") : "");
    line(text);
  }
  stop(service);
  for (const std::string& l : over_line) std::printf("%s\n", l.c_str());
  if (!line_ratios.empty()) {
    std::vector<double> sorted = line_ratios;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted.size() % 2 ? sorted[sorted.size() / 2]
                                            : (sorted[sorted.size() / 2 - 1] + sorted[sorted.size() / 2]) / 2;
    std::snprintf(text, sizeof text, "over the line: worst %.2fx of the zip (<= 0.5x: %s), median %.2fx (<= 0.3x: %s)",
                  sorted.back(), sorted.back() <= 0.5 ? "met" : "MISSED", median, median <= 0.3 ? "met" : "MISSED");
    line(text);
  }
  if (many_small_requests >= 0) {
    std::snprintf(text, sizeof text, "many-small in %d requests (<= 50: %s)", many_small_requests,
                  many_small_requests <= 50 ? "met" : "MISSED");
    line(text);
  }
}

}  // namespace bench
