// The real launcher closed at random moments of an update: it is resumed with a ticket on the
// end-to-end service and, once its window is up, closed after a random delay as the window's
// close button does (SIGTERM, which the graphics layer then turns into a quit). Whatever its job
// and the hub's poll thread are doing at that moment, the launcher must end with exit status 0.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "https_client.hpp"
#include "platform/crypto.hpp"
#include "platform/os/process.hpp"
#include "quillmere/wire/wire.hpp"
#include "studio.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr const char* player = "ansel";
constexpr const char* password = "ravens-over-the-tarn";
constexpr int runs = 40;

const std::string origin = "https://127.0.0.1:" + std::to_string(E2E_PORT);

// A ticket for the player, through the sign-in form and the exchange, as the browser and the
// launcher would get one.
std::string ticket_for_player() {
  const std::string verifier(64, '7');
  const std::string state(64, 'e');
  const std::string challenge = crypto::base64url(crypto::sha256(crypto::bytes_of(verifier)));
  const Reply form = https(origin + "/login", {},
                           "port=50000&state=" + state + "&code_challenge=" + challenge + "&username=" + player +
                               "&password=" + password);
  const std::string location = form.header("location");
  const auto at = location.find("code=");
  if (form.status != 303 || at == std::string::npos) return "";
  const std::string code = location.substr(at + 5, 64);
  const Reply exchange = https(origin + "/api/auth/exchange", {"Content-Type: application/json"},
                               "{\"code\":\"" + code + "\",\"port\":50000,\"verifier\":\"" + verifier + "\"}");
  auto ticket = quillmere::wire::parse(exchange.body);
  return exchange.status == 200 && ticket ? ticket->ticket : "";
}

// Bytes that do not compress, so that the game's download takes a while.
std::string noise(std::size_t size, std::mt19937& random) {
  std::string out(size, '\0');
  for (char& c : out) c = static_cast<char>(random() & 0xff);
  return out;
}

// Whether the process has a handler for SIGTERM: the graphics layer installs one with the window.
bool catches_sigterm(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("SigCgt:")) return (std::stoull(line.substr(7), nullptr, 16) >> (SIGTERM - 1)) & 1;
  return false;
}

bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  const auto end = Clock::now() + limit;
  while (!condition()) {
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

class LauncherRun {
 public:
  explicit LauncherRun(const quillmere::wire::GameTicket& ticket) {
    auto child = os::start_with_input(E2E_LAUNCHER_16, {"--resume"});
    if (!child) return;
    pid_ = child->pid;
    (void)quillmere::wire::send(child->input.get(), ticket);
  }
  ~LauncherRun() {
    if (pid_ > 0 && !status_) {
      ::kill(pid_, SIGKILL);
      os::wait_exit(pid_);
    }
  }
  bool started() const { return pid_ > 0; }
  // Waits until its window is up and a close would reach the window task.
  bool window_up(std::chrono::milliseconds limit) {
    return eventually([&] { return !running() || catches_sigterm(pid_); }, limit) && running();
  }
  bool running() {
    if (!status_) status_ = os::poll_exit(pid_);
    return !status_;
  }
  void close() { ::kill(pid_, SIGTERM); }
  // The exit status once it has ended within `limit`; nothing when it is still running.
  std::optional<os::ExitStatus> ends_within(std::chrono::milliseconds limit) {
    eventually([&] { return !running(); }, limit);
    return status_;
  }

 private:
  pid_t pid_ = -1;
  std::optional<os::ExitStatus> status_;
};

TEST(Closing, AtAnyMomentOfAnUpdateExitsWithSuccess) {
  // One end-to-end service per port at a time, whichever test or build tree runs it.
  const fs::path lock = fs::temp_directory_path() / ("quillmere-e2e-port-" + std::to_string(E2E_PORT) + ".lock");
  const int lock_fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  ASSERT_GE(lock_fd, 0);
  ASSERT_EQ(::flock(lock_fd, LOCK_EX), 0);

  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  TempDir work;
  e2e::Studio studio(work / "studio", E2E_PORT);
  studio.add_account(player, password);
  const e2e::Published release = studio.publish({.version = "0.4.0", .revision = 1, .game_mark = noise(8 << 20, random)});
  studio.start_service();
  const quillmere::wire::GameTicket ticket{player, ticket_for_player()};
  ASSERT_EQ(ticket.ticket.size(), 64u) << "no ticket from the service";

  const fs::path home = work / "home";
  const fs::path root = home / "Library/Application Support/Quillmere/installed/macos-arm64";
  fs::create_directories(home);
  ::setenv("HOME", home.c_str(), 1);
  ::setenv("SDL_VIDEODRIVER", "offscreen", 1);

  // One whole run first: how long it takes from the window to the end of the update (the
  // manifest cached last), which the random moments then cover.
  Clock::duration update{};
  {
    LauncherRun launcher(ticket);
    ASSERT_TRUE(launcher.started());
    ASSERT_TRUE(launcher.window_up(30s));
    const auto began = Clock::now();
    ASSERT_TRUE(eventually([&] { return fs::exists(root / (std::to_string(release.revision) + ".json")) || !launcher.running(); }, 60s));
    ASSERT_TRUE(launcher.running()) << "the launcher ended during the update";
    update = Clock::now() - began;
    launcher.close();
    EXPECT_EQ(launcher.ends_within(10s), 0);
  }

  // Every other run starts without the game, so that its download and install are interrupted
  // too; the others find it and check it again.
  std::map<os::ExitStatus, int> statuses;
  std::uniform_int_distribution<long long> moment(0, std::chrono::duration_cast<std::chrono::microseconds>(update).count() * 5 / 4);
  for (int run = 0; run < runs; ++run) {
    if (run % 2 == 0) fs::remove_all(home / "Library");
    LauncherRun launcher(ticket);
    ASSERT_TRUE(launcher.started());
    ASSERT_TRUE(launcher.window_up(30s)) << "run " << run;
    std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
    launcher.close();
    const auto status = launcher.ends_within(10s);
    ASSERT_TRUE(status.has_value()) << "run " << run << ": the launcher did not close";
    ++statuses[*status];
  }
  std::ostringstream seen;
  for (const auto& [status, count] : statuses) seen << " status " << status << ": " << count;
  EXPECT_EQ(statuses[0], runs) << "update of " << std::chrono::duration_cast<std::chrono::milliseconds>(update).count()
                               << " ms;" << seen.str();
  ::close(lock_fd);
}

}  // namespace
