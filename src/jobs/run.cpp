#include "jobs/run.hpp"

#include <chrono>
#include <fstream>
#include <string>
#include <system_error>
#include <utility>
#include <variant>

#include "browser/exchange.hpp"
#include "browser/login.hpp"
#include "platform/os/regular_file.hpp"
#include "quillmere/wire/wire.hpp"
#include "texts.hpp"
#include "updates/atomic_write.hpp"
#include "updates/build_number.hpp"
#include "updates/client.hpp"
#include "updates/install_lock.hpp"
#include "updates/bundles/game.hpp"
#include "updates/bundles/paths.hpp"
#include "updates/bundles/upgrade.hpp"
#include "updates/manifest.hpp"
#include "updates/start.hpp"

namespace updates {
namespace {

namespace fs = std::filesystem;

void progress(const Events& events, const char* label) { events.send(Progress{label, 0.0f}); }

// This process is the release's own stand-alone launcher, intact in the cache.
bool runs_from_cache(const Release& release, const fs::path& launcher, const ExecutablePath& running) {
  auto self = running();
  return self && macos::same_file(*self, launcher) && intact(release.launcher, launcher);
}

// The manifest cache file holds exactly these bytes already. Anything but a regular file
// there (a FIFO would never answer) is not the cache, and is replaced.
bool holds(const fs::path& file, const std::string& bytes) {
  auto content = os::read_regular(file, bytes.size());
  return content && *content == bytes;
}

class Sequence {
 public:
  Sequence(GameTicket ticket, const net::ServiceClient& client, const Events& events, const Settings& settings,
           const ExecutablePath& running)
      : ticket_(std::move(ticket)), client_(client), events_(events), settings_(settings), running_(running) {}

  Result<Event> run() {
    const auto since = std::chrono::steady_clock::now();
    auto found = updates::root();
    TRY(found);
    root_ = std::move(*found);
    std::error_code ec;
    fs::create_directories(root_, ec);
    if (ec) return fail(texts::check_permissions);

    // A malformed ticket never leaves the machine.
    if (!quillmere::wire::ticket_ok(ticket_.ticket)) return fail(texts::verification_failed);
    progress(events_, texts::label_checking_updates);
    // Another launcher of this player installs until its job ends; this one waits for it, then
    // clears what runs that ended mid-install left behind.
    auto lock = InstallLock::take(root_, texts::check_permissions);
    TRY(lock);
    lock->remove_stale_stages();
    lock->remove_stale_temporaries();
    auto bytes = fetch_manifest(client_, ticket_.ticket);
    TRY(bytes);
    bytes_ = std::move(*bytes);
    auto release = verify(bytes_, settings_);
    TRY(release);
    release_ = std::move(*release);
    // A mirror that keeps serving one signed manifest holds nobody on it for longer than its
    // expiry. Cached manifests are not asked: they only set the floor of the rollback rule,
    // which holds however old they are.
    if (out_of_date(release_, utc_seconds())) return fail(texts::release_out_of_date);
    // Below the build's floor is a rollback even when nothing is cached (a fresh install).
    if (release_.revision < settings_.min_revision) return fail(texts::verification_failed);
    if (auto previous = latest(root_, settings_); previous && is_rollback(release_, *previous))
      return fail(texts::verification_failed);
    manifest_ = cache_path(root_, release_.revision);

    if (auto replaced = replace_launcher()) return std::move(*replaced);
    return game(since);
  }

 private:
  // The final outcome when the launcher is replaced; nothing when the game comes next.
  std::optional<Result<Event>> replace_launcher() {
    const std::uint64_t build = release_.launcher_build;
    const bool newer = build > launcher_build();
    const bool cached = build == launcher_build() && runs_from_cache(release_, artifact_path(release_.launcher, root_), running_);

    if (release_.mac_bundle && (newer || cached)) {
      progress(events_, texts::label_installing_launcher);
      macos::Host host;
      host.running_executable = running_;
      auto upgraded = macos::upgrade(release_, client_, ticket_, events_, settings_, host);
      if (upgraded) {
        // The new launcher already runs; a cache that cannot be written only costs a check later.
        (void)atomic_write(manifest_, bytes_, false);
        return Quit{};
      }
      events_.send(Notice{upgraded.error()});
    }
    if (!newer) return std::nullopt;

    auto path = install(release_.launcher, root_, client_, ticket_.ticket, events_);
    TRY(path);
    if (!atomic_write(manifest_, bytes_, false)) return fail(texts::check_permissions);
    progress(events_, texts::label_restarting);
    auto started = start(*path, {"--resume"}, ticket_);
    TRY(started);
    return Quit{};
  }

  Result<Event> game(std::chrono::steady_clock::time_point since) {
    progress(events_, texts::label_verifying_game);
    if (!release_.mac_game) return fail(texts::verification_failed);
    const MacGame& mac_game = *release_.mac_game;
    auto download = macos::game::downloader(client_, ticket_.ticket, events_, root_);
    delta::DeltaSource delta(client_, ticket_.ticket, events_);
    auto executable = macos::game::prepare(root_, mac_game, release_.game.sha256, download, settings_, &delta);
    TRY(executable);
    if (!holds(manifest_, bytes_) && !atomic_write(manifest_, bytes_, false)) return fail(texts::check_permissions);
    return Ready{ticket_, release_.version, std::move(*executable), mac_game.executable, since};
  }

  GameTicket ticket_;
  const net::ServiceClient& client_;
  const Events& events_;
  const Settings& settings_;
  const ExecutablePath& running_;
  fs::path root_;
  std::string bytes_;
  Release release_;
  fs::path manifest_;
};

}  // namespace

Result<Event> run(Input input, const Events& events, const Settings& settings, const ExecutablePath& running) {
  auto client = updates::client(settings);
  TRY(client);

  if (auto* logout = std::get_if<Logout>(&input)) {
    auto revoked = browser::revoke(*client, logout->ticket);
    TRY(revoked);
    return LoggedOut{};
  }

  GameTicket ticket;
  if (auto* login = std::get_if<Login>(&input)) {
    auto signed_in = browser::login(*client, settings, login->create_account, login->cancel);
    TRY(signed_in);
    events.send(Activate{});
    ticket = std::move(*signed_in);
  } else {
    ticket = std::move(std::get<Resume>(input).ticket);
  }
  return Sequence(std::move(ticket), *client, events, settings, running).run();
}

}  // namespace updates
