/*
 * Fetches release manifests, checks them and picks the newest one kept on disk. A fetched manifest
 * comes back as raw text and becomes a release only through verify, the same check each cached
 * file passes before its revision counts. The rollback and expiry tests work on releases already
 * verified and leave acting on the answer to the caller.
 */
#include "updates/manifest.hpp"

#include <algorithm>
#include <chrono>

#include "platform/os/regular_file.hpp"
#include "texts.hpp"
#include "updates/client.hpp"

namespace updates {

Result<Release> verify(std::string_view bytes, const Settings& settings) {
  auto release = quillmere::wire::open_manifest(bytes, settings.release_key, hex::Case::any);
  if (!release) return fail(texts::verification_failed);
  return std::move(*release);
}

std::optional<Release> latest(const std::filesystem::path& directory, const Settings& settings) {
  std::error_code ec;
  std::filesystem::directory_iterator it(directory, ec);
  if (ec) return std::nullopt;
  std::optional<Release> newest;
  for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
    // An error part way through the listing keeps the newest release found so far.
    if (ec) break;
    const auto& path = it->path();
    if (path.extension() != ".json") continue;
    // Links are followed. A file stated larger than a manifest is not even opened; the read
    // refuses a FIFO or a device without waiting, and stops at the cap should the file grow.
    std::error_code meta;
    if (auto length = std::filesystem::file_size(path, meta); meta || length > manifest_limit) continue;
    auto bytes = os::read_regular(path, manifest_limit);
    if (!bytes) continue;
    auto release = verify(*bytes, settings);
    if (!release) continue;
    // On equal revisions the file listed later wins, and the listing has no set order.
    if (!newest || release->revision >= newest->revision) newest = std::move(*release);
  }
  return newest;
}

bool is_rollback(const Release& fetched, const Release& cached) {
  // One older number is enough: revision 8 with build 39 is a rollback from revision 7 with build
  // 40. Equal numbers pass.
  return cached.revision > fetched.revision || cached.launcher_build > fetched.launcher_build;
}

bool out_of_date(const Release& release, std::uint64_t now) {
  // The first comparison keeps the unsigned subtraction from wrapping. With expires at 1,000,000,
  // a now of 1,086,400 is still accepted and 1,086,401 is not.
  return release.expires && now > *release.expires && now - *release.expires > clock_allowance;
}

std::uint64_t utc_seconds() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  // A clock set before 1970 counts as 0; cast directly, a negative count would become a huge time
  // and every expiry would seem long past.
  return static_cast<std::uint64_t>(std::max<std::int64_t>(0, std::chrono::duration_cast<std::chrono::seconds>(since).count()));
}

std::filesystem::path cache_path(const std::filesystem::path& root, std::uint64_t revision) {
  return root / (std::to_string(revision) + ".json");
}

std::string manifest_url(const std::string& service_origin) {
  return service_origin + "/releases/" + platform_tag + ".json";
}

Result<std::string> fetch_manifest(const net::ServiceClient& client, const std::string& ticket) {
  return get(client, manifest_url(client.service_origin()), ticket, manifest_limit);
}

}  // namespace updates
