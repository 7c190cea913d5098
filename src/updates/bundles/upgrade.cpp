#include "updates/bundles/upgrade.hpp"

#include <sys/stat.h>

#include "platform/os/durable.hpp"
#include "platform/os/process.hpp"
#include "texts.hpp"
#include "updates/build_number.hpp"
#include "updates/install_lock.hpp"
#include "jobs/job.hpp"
#include "updates/bundles/identity.hpp"
#include "updates/bundles/paths.hpp"
#include "updates/bundles/stage.hpp"
#include "updates/bundles/tools.hpp"
#include "updates/start.hpp"

namespace updates::macos {
namespace {

namespace fs = std::filesystem;
using quillmere::wire::GameTicket;

// The bundle around the running executable, when it is "Quillmere Launcher.app" and the
// executable is its main one.
std::optional<fs::path> running_bundle(const fs::path& executable) {
  fs::path bundle = executable.parent_path().parent_path().parent_path();
  if (bundle.filename() != launcher_bundle_name || !same_path(executable, bundle / launcher_executable))
    return std::nullopt;
  return bundle;
}

// One install of the new bundle into the Applications folders, tried folder by folder.
class Installer {
 public:
  Installer(const Release& release, std::span<const std::uint8_t> archive, const GameTicket& ticket,
            const Settings& settings, const Host& host, fs::path user_applications)
      : release_(release), archive_(archive), ticket_(ticket), settings_(settings), host_(host),
        user_applications_(std::move(user_applications)) {}

  // The folders to try, in order, each once.
  std::vector<fs::path> candidates(const fs::path& running) const {
    std::vector<fs::path> folders;
    auto add = [&](const fs::path& folder) {
      for (const auto& known : folders)
        if (same_path(known, folder)) return;
      folders.push_back(folder);
    };
    if (auto bundle = running_bundle(running); bundle && version(*bundle, settings_) == launcher_build())
      add(bundle->parent_path());
    for (const fs::path& folder : {user_applications_, host_.system_applications})
      if (version(folder / launcher_bundle_name, settings_) || version(folder / former_bundle_name, settings_))
        add(folder);
    add(user_applications_);
    return folders;
  }

  // Installs into each folder in turn until one does not refuse the install, or the hand-off
  // has begun, or the user's folder cannot be made.
  Result<void> install(const std::vector<fs::path>& folders) {
    for (const auto& folder : folders) {
      Attempt attempt = install_into(folder);
      if (attempt.stop || handoff_started_ || !attempt.refused) return attempt.outcome;
    }
    return fail(texts::app_update_pending);
  }

 private:
  struct Attempt {
    Result<void> outcome;
    bool stop = false;     // no further folder is tried, whatever the outcome
    bool refused = false;  // the folder refused the install (texts::app_update_pending)
  };

  static Attempt refused() { return {fail(texts::app_update_pending), false, true}; }

  bool may_replace(const fs::path& existing) const {
    auto build = version(existing, settings_);
    return build && *build <= release_.launcher_build;
  }

  Attempt install_into(const fs::path& folder) {
    const std::uint64_t build = release_.launcher_build;
    const fs::path target = folder / launcher_bundle_name;
    const fs::path former = folder / former_bundle_name;

    struct stat st {};
    if (same_path(folder, user_applications_) && ::stat(folder.c_str(), &st) != 0 && ::mkdir(folder.c_str(), 0777) != 0)
      return {fail(texts::app_update_pending), true};

    // Launchers of other players may install here too. Once this one holds the folder, any
    // staging folder in it is the orphan of a run that ended mid-install.
    auto lock = InstallLock::take(folder, texts::app_update_pending);
    if (!lock) return refused();
    lock->remove_stale_stages();

    std::optional<fs::path> existing;
    std::error_code ec;
    if (fs::exists(target, ec)) {
      existing = target;
    } else if (!ec && fs::exists(former, ec)) {
      existing = former;
    }
    if (ec) return refused();
    if (existing && !may_replace(*existing)) return refused();  // a newer or unreadable launcher stays

    auto stage = Stage::extract(folder, archive_);
    if (!stage) return {fail(text_of(stage.error())), false, stage.error() == ToolError::refused};
    const fs::path fresh = *stage / launcher_bundle_name;
    if (!valid(fresh, build, settings_)) return {fail(texts::verification_failed)};
    // On the disk before the swap, or a power cut could leave a launcher that never was written.
    if (!os::make_durable(fresh)) return {fail(texts::check_permissions)};

    const bool had_former_name = existing && *existing == former;
    if (existing && (!may_replace(*existing) || !signed_bundle(*existing, settings_))) return refused();
    if (!move_in(fresh, target, former, existing.has_value(), had_former_name)) return refused();

    register_bundle(target);
    Result<void> outcome =
        valid(target, build, settings_) ? launch(target / launcher_executable) : fail(texts::verification_failed);
    if (outcome) return {outcome};
    if (!put_back(*stage, fresh, target, former, existing.has_value(), had_former_name)) return refused();
    return {outcome};
  }

  // Puts the new bundle in place: renamed in when the folder has none, else its Contents swapped
  // with the old one's (and the old one renamed first when it has the former name). The folder is
  // as it was when this fails.
  bool move_in(const fs::path& fresh, const fs::path& target, const fs::path& former, bool replacing,
               bool had_former_name) {
    if (!replacing) return host_.rename(fresh, target, rename_exclusive).has_value();
    if (had_former_name && !host_.rename(former, target, rename_exclusive)) return false;
    if (!host_.rename(fresh / "Contents", target / "Contents", rename_swap)) {
      if (had_former_name) (void)host_.rename(target, former, rename_exclusive);
      return false;
    }
    return true;
  }

  // The undo of move_in, after the new bundle failed its check or its start; the stage takes the
  // new bundle or the new Contents with it. False when the old launcher is not back as it was.
  bool put_back(Stage& stage, const fs::path& fresh, const fs::path& target, const fs::path& former, bool replaced,
                bool had_former_name) {
    if (!replaced) return host_.rename(target, fresh, rename_exclusive).has_value();
    if (!host_.rename(fresh / "Contents", target / "Contents", rename_swap)) {
      // The stage holds the old Contents, the only copy of the old launcher: it stays, and the
      // bundle keeps the name it has now.
      stage.keep();
      return false;
    }
    const bool renamed_back = !had_former_name || host_.rename(target, former, rename_exclusive);
    register_bundle(renamed_back && had_former_name ? former : target);
    return renamed_back;
  }

  Result<void> launch(const fs::path& executable) {
    if (!intact(*release_.mac_executable, executable)) return fail(texts::verification_failed);
    handoff_started_ = true;
    return host_.start(executable, {"--resume"}, ticket_);
  }

  const Release& release_;
  std::span<const std::uint8_t> archive_;
  const GameTicket& ticket_;
  const Settings& settings_;
  const Host& host_;
  const fs::path user_applications_;
  bool handoff_started_ = false;
};

}  // namespace

Host::Host()
    : running_executable(os::executable_path),
      rename([](const fs::path& from, const fs::path& to, unsigned flags) { return macos::rename(from, to, flags); }),
      start(updates::start) {}

std::optional<fs::path> installed(const Release& release, const Settings& settings, const Host& host) {
  auto user = user_applications();
  if (!release.mac_executable || !user) return std::nullopt;
  for (const fs::path& folder : {*user, host.system_applications}) {
    fs::path bundle = folder / launcher_bundle_name;
    fs::path executable = bundle / launcher_executable;
    if (intact(*release.mac_executable, executable) && valid(bundle, release.launcher_build, settings))
      return executable;
  }
  return std::nullopt;
}

Result<void> upgrade(const Release& release, const net::ServiceClient& client, const GameTicket& ticket,
                     const Events& events, const Settings& settings, const Host& host) {
  if (!release.mac_executable) return fail(texts::verification_failed);
  if (auto executable = installed(release, settings, host)) return host.start(*executable, {"--resume"}, ticket);
  if (!release.mac_bundle) return fail(texts::verification_failed);
  auto archive = download(*release.mac_bundle, client, ticket.ticket, events, texts::label_downloading_launcher_app);
  TRY(archive);
  events.send(Progress{texts::label_installing_launcher_app, 0.0f});

  auto user = user_applications();
  if (!user) return fail(texts::check_permissions);
  auto running = host.running_executable();
  if (!running) return fail(texts::app_update_pending);
  Installer installer(release, *archive, ticket, settings, host, *user);
  return installer.install(installer.candidates(*running));
}

}  // namespace updates::macos
