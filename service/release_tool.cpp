/*
 * Turns a command line into one call of the key, bundle, seal, zip, publishing or account code and
 * its result into an exit status. run_release_tool picks a command by the first word and hands it
 * the remaining arguments, which the command checks through read_options before it does any work.
 * Malformed arguments end in usage() with status 2; a bad value or a failed operation ends in
 * failed() with status 1. The commands share no state in memory: what one leaves for another, such
 * as a key pair, lies on disk.
 */
#include "service/release_tool.hpp"

#include <cstdio>
#include <ctime>
#include <iostream>
#include <map>
#include <optional>
#include <set>

#include "dev_paths.hpp"
#include "platform/bundle/seal.hpp"
#include "platform/crypto.hpp"
#include "platform/settings.hpp"
#include "quillmere/wire/wire.hpp"
#include "service/accounts.hpp"
#include "service/accounts_import.hpp"
#include "service/bundle_builder.hpp"
#include "service/data_folder.hpp"
#include "service/players_database.hpp"
#include "service/publish.hpp"
#include "service/signing_key.hpp"
#include "service/zip_writer.hpp"

namespace service {
namespace {

namespace fs = std::filesystem;

// Returns the exit status, so that a command can report and leave in one statement.
int failed(const std::string& message) {
  std::fprintf(stderr, "quillmere-release: %s\n", message.c_str());
  return 1;
}

int usage() {
  std::fputs(release_usage, stderr);
  return 2;
}

// "--name value" pairs after the positional arguments; nothing for an unknown or repeated option.
struct Options {
  std::vector<std::string> positional;
  std::map<std::string, std::string> named;
  // The fallback stands in for an absent option only. One given with an empty value yields the
  // empty string, as does a flag.
  std::string get(const std::string& name, const std::string& fallback = {}) const {
    auto found = named.find(name);
    return found == named.end() ? fallback : found->second;
  }
  bool has(const std::string& name) const { return named.contains(name); }
};

// `flags` are options without a value.
std::optional<Options> read_options(std::span<const std::string> args, std::size_t positional,
                                    const std::set<std::string>& allowed, const std::set<std::string>& required,
                                    const std::set<std::string>& flags = {}) {
  Options out;
  std::size_t i = 0;
  // Stops at the first word starting with "--", so options cannot come before or between the
  // positional arguments. A surplus positional is left for the loop below, which refuses it as an
  // unknown name: "DIR extra" fails where one positional is expected.
  for (; i < args.size() && out.positional.size() < positional && !args[i].starts_with("--"); ++i)
    out.positional.push_back(args[i]);
  if (out.positional.size() != positional) return std::nullopt;
  while (i < args.size()) {
    const std::string& name = args[i];
    if (out.named.contains(name)) return std::nullopt;
    // A flag moves on by one word and is stored with an empty value, so has() is the way to ask
    // for it. Other options use up two words, and one that ends the line without its value is
    // refused.
    if (flags.contains(name)) {
      out.named[name] = "";
      i += 1;
    } else if (allowed.contains(name) && i + 1 < args.size()) {
      out.named[name] = args[i + 1];
      i += 2;
    } else {
      return std::nullopt;
    }
  }
  // Checks presence, not content: an empty value passes here and is left to the command.
  for (const auto& name : required)
    if (!out.named.contains(name)) return std::nullopt;
  return out;
}

// Decimal digits only, with no sign or space; nothing for zero. Leading zeros are accepted, so
// "007" gives 7.
std::optional<std::uint64_t> positive(const std::string& text) {
  // Nineteen digits reach at most 9999999999999999999, below the 64-bit maximum of
  // 18446744073709551615, so the sum below cannot overflow. A twentieth digit could.
  if (text.empty() || text.size() > 19) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (value == 0) return std::nullopt;
  return value;
}

int keys(std::span<const std::string> args) {
  auto options = read_options(args, 1, {}, {});
  if (!options) return usage();
  fs::path folder = options->positional[0];
  std::error_code ec;
  // The error is not looked at here: without the folder, writing the keys fails and is reported
  // there.
  fs::create_directories(folder, ec);
  // Two independent pairs, so manifests and bundles are signed with different keys. The release
  // pair is written first and stays on disk if the bundle pair then fails.
  for (const char* name : {"release", "bundle"}) {
    auto key = generate_signing_key();
    if (!key) return failed(key.error());
    if (auto written = write_key_pair(*key, folder, name); !written)
      return failed(std::string(written.error()) + " (" + (folder / name).string() + ".*)");
    std::fprintf(stderr, "quillmere-release: wrote %s.key, %s.pub and %s.pub.hex (%s)\n", name, name, name,
                 crypto::hex(key->public_key).c_str());
  }
  return 0;
}

int bundle(std::span<const std::string> args) {
  if (args.empty()) return usage();
  bool game = args[0] == "game";
  if (!game && args[0] != "launcher") return usage();
  // Both kinds accept the same options, but a game must come with --version and a launcher with
  // --build. The number of the other kind may be given and is not read.
  auto options = read_options(args.subspan(1), 0, {"--executable", "--icon", "--version", "--build", "--out", "--bundle-id"},
                              {"--executable", "--icon", "--out", game ? "--version" : "--build"});
  if (!options) return usage();
  const Settings& settings = build_settings();
  Result<void, std::string> made;
  if (game) {
    // Filled by position: executable, icon, version, then bundle id. The launcher's list below has
    // the build number in third place.
    made = make_game_bundle(options->get("--out"), {options->get("--executable"), options->get("--icon"),
                                                    options->get("--version"),
                                                    options->get("--bundle-id", settings.game_bundle_id)});
  } else {
    auto build = positive(options->get("--build"));
    if (!build) return failed("--build takes a positive number");
    made = make_launcher_bundle(options->get("--out"), {options->get("--executable"), options->get("--icon"), *build,
                                                        options->get("--bundle-id", settings.launcher_bundle_id)});
  }
  if (!made) return failed(made.error());
  return 0;
}

int seal(std::span<const std::string> args) {
  auto options = read_options(args, 1, {"--key"}, {});
  if (!options) return usage();
  // The default is the development bundle key, not the release key that publish and refresh fall
  // back to.
  auto key = load_signing_key(options->get("--key", dev::bundle_private));
  if (!key) return failed(key.error());
  if (auto sealed = bundle::seal::write(options->positional[0], key->seed); !sealed)
    return failed(bundle::seal::describe(sealed.error()));
  return 0;
}

int zip(std::span<const std::string> args) {
  auto options = read_options(args, 2, {}, {});
  if (!options) return usage();
  if (auto zipped = zip_bundle(options->positional[0], options->positional[1]); !zipped) return failed(zipped.error());
  return 0;
}

// Shared by publish and refresh; the range has to match the check in lifetime_days.
constexpr const char* lifetime_problem = "--lifetime-days takes a number of days from 1 to 3650";

// --lifetime-days, 14 when not given.
std::optional<std::uint64_t> lifetime_days(const Options& options) {
  // An absent option gives the default, while nothing is returned for a bad value, so callers can
  // treat an empty result as an error.
  if (!options.has("--lifetime-days")) return default_lifetime_days;
  auto days = positive(options.get("--lifetime-days"));
  // positive() has already refused 0, which leaves the upper bound to check.
  if (!days || *days > 3650) return std::nullopt;
  return days;
}

// The expiry as the log shows it: seconds since the epoch and the UTC date.
std::string expiry_text(std::uint64_t expires) {
  std::time_t t = static_cast<std::time_t>(expires);
  std::tm utc{};
  // Starts empty so that a time gmtime_r cannot convert still gives a readable line, with empty
  // parentheses. For example, 86400 becomes "86400 (1970-01-02 00:00 UTC)".
  char date[32] = "";
  if (::gmtime_r(&t, &utc)) std::strftime(date, sizeof date, "%Y-%m-%d %H:%M UTC", &utc);
  return std::to_string(expires) + " (" + date + ")";
}

int refresh_release(std::span<const std::string> args) {
  auto options = read_options(args, 0, {"--data", "--key", "--lifetime-days"}, {"--data"});
  if (!options) return usage();
  auto lifetime = lifetime_days(*options);
  if (!lifetime) return failed(lifetime_problem);
  auto key = load_signing_key(options->get("--key", dev::release_private));
  if (!key) return failed(key.error());
  // Reached only once the lifetime and the key are good, so a mistake in either is reported before
  // the data folder is touched.
  auto release = refresh(options->get("--data"), *key, *lifetime);
  if (!release) return failed(release.error());
  // The expiry is an optional field read here without a test: this relies on refresh() returning a
  // release that has one.
  std::fprintf(stderr, "quillmere-release: refreshed %s revision %llu (launcher build %llu), expires %s\n",
               release->version.c_str(), static_cast<unsigned long long>(release->revision),
               static_cast<unsigned long long>(release->launcher_build), expiry_text(*release->expires).c_str());
  return 0;
}

int publish_release(std::span<const std::string> args) {
  auto options = read_options(
      args, 0,
      {"--data", "--game-bundle", "--launcher", "--launcher-bundle", "--version", "--revision", "--launcher-build", "--key",
       "--index", "--lifetime-days"},
      {"--data", "--game-bundle", "--launcher", "--version", "--revision", "--launcher-build"}, {"--allow-rollback"});
  if (!options) return usage();
  auto revision = positive(options->get("--revision"));
  auto build = positive(options->get("--launcher-build"));
  if (!revision || !build) return failed("--revision and --launcher-build take positive numbers");
  auto lifetime = lifetime_days(*options);
  if (!lifetime) return failed(lifetime_problem);
  auto key = load_signing_key(options->get("--key", dev::release_private));
  if (!key) return failed(key.error());
  // Filled by position, so the order must follow the fields of PublishRequest. Revision and build
  // stand side by side with the same type: swapping them would still compile. The optional
  // settings are set by name afterwards.
  PublishRequest request{options->get("--data"),    options->get("--game-bundle"), options->get("--launcher"),
                         std::nullopt,              options->get("--version"),     *revision,
                         *build,                    *key};
  if (options->has("--launcher-bundle")) request.launcher_bundle = options->get("--launcher-bundle");
  request.allow_rollback = options->has("--allow-rollback");
  request.lifetime_days = *lifetime;
  // Without --index the request keeps its own default. Anything but "yes" or "no" counts as wrong
  // usage, with status 2.
  if (options->has("--index")) {
    if (options->get("--index") != "yes" && options->get("--index") != "no") return usage();
    request.delta_index = options->get("--index") == "yes";
  }
  auto release = publish(request);
  if (!release) return failed(release.error());
  std::fprintf(stderr, "quillmere-release: published %s revision %llu (launcher build %llu) in %s, expires %s\n",
               release->version.c_str(), static_cast<unsigned long long>(release->revision),
               static_cast<unsigned long long>(release->launcher_build), request.data.c_str(),
               expiry_text(*release->expires).c_str());
  return 0;
}

int account(std::span<const std::string> args) {
  auto options = read_options(args, 2, {}, {});
  if (!options) return usage();
  DataFolder folder{options->positional[0]};
  const std::string& username = options->positional[1];
  if (!quillmere::wire::username_ok(username)) return failed("a user name is 1 to 20 letters, digits or underscores");
  std::string password;
  // Reading from standard input keeps the password out of the process list. A last line without a
  // newline is accepted; an empty one is not.
  if (!std::getline(std::cin, password) || password.empty()) return failed("no password on standard input");
  std::error_code ec;
  // Tested before the database is opened, so a mistyped folder is reported by name.
  if (!fs::is_directory(folder.root, ec)) return failed("the data folder " + folder.root.string() + " does not exist");
  // The same database a running service uses: the account can sign in at once.
  auto db = open_players_database(folder.players());
  if (!db) return failed(db.error());
  Accounts accounts(std::move(*db));
  // Comes before add(), and a failure ends the command, so no account is added after an import
  // that did not finish.
  if (auto imported = import_accounts_file(folder, accounts); !imported) return failed(imported.error());
  switch (accounts.add(username, password)) {
    case Added::Ok: return 0;
    case Added::Taken: return failed("the account " + username + " exists already");
    case Added::Failed: return failed("cannot write " + folder.players().string());
  }
  // Reached only if add() returns a value without a case above; it then counts as a failure.
  return 1;
}

}  // namespace

int run_release_tool(std::span<const std::string> args) {
  if (args.empty()) return usage();
  // "--help" alone or after a command.
  if (args[0] == "--help" || args[0] == "-h" || (args.size() > 1 && (args[1] == "--help" || args[1] == "-h"))) {
    std::fputs(release_usage, stdout);
    return 0;
  }
  const std::string& command = args[0];
  auto rest = args.subspan(1);
  if (command == "keys") return keys(rest);
  if (command == "bundle") return bundle(rest);
  if (command == "seal") return seal(rest);
  if (command == "zip") return zip(rest);
  if (command == "publish") return publish_release(rest);
  if (command == "refresh") return refresh_release(rest);
  if (command == "account") return account(rest);
  return usage();
}

}  // namespace service
