/*
 * Checks a data folder step by step and stops at the first problem, whose text goes back to the
 * caller. The manifest is verified before its contents are used, because the artifact names and
 * sizes compared with the disk come out of it. Stored files are compared by presence and size;
 * their digests are not computed here.
 */
#include "service/data_folder.hpp"

#include <chrono>
#include <cstdio>

#include <sys/stat.h>

#include "service/delta/delta_artifacts.hpp"
#include "service/files.hpp"
#include "service/release_record.hpp"

namespace service {
namespace {

// Uses stat, which follows symbolic links, so a link to a regular file passes. `size` is written
// only on success.
bool regular_file(const std::filesystem::path& path, std::uint64_t* size = nullptr) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (size) *size = static_cast<std::uint64_t>(st.st_size);
  return true;
}

}  // namespace

Result<void, std::string> check_data_folder(const DataFolder& folder, const PublicKey& release_key,
                                            Artifacts artifacts) {
  struct stat st {};
  if (::stat(folder.root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return fail("the data folder " + folder.root.string() + " does not exist");
  for (const auto& path : {folder.manifest(), folder.status(), folder.news()})
    if (!regular_file(path)) return fail("the data folder lacks " + path.string());

  auto envelope = read_file(folder.manifest(), envelope_limit);
  if (!envelope) return fail("the manifest " + folder.manifest().string() + " is unreadable or over 8192 bytes");
  auto release = read_envelope(*envelope, release_key);
  if (!release) return fail(release.error() + " (" + folder.manifest().string() + ")");
  // Served all the same: launchers judge the expiry, the operator is told in time.
  if (release->expires) {
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
    // Three days are 259,200 seconds. The subtraction is signed, so a manifest that has expired
    // already gives a negative number and is warned about too, where unsigned arithmetic would
    // wrap to a huge one.
    if (static_cast<std::int64_t>(*release->expires) - now.count() < 3 * 86'400)
      std::fprintf(stderr, "quillmere-service: the manifest expires at %llu (launchers refuse it a day later); "
                           "sign it again with quillmere-release refresh\n",
                   static_cast<unsigned long long>(*release->expires));
  }
  // With the artifacts elsewhere, a verified manifest and the hub documents are all that is asked
  // for.
  if (artifacts == Artifacts::elsewhere) return {};
  auto all_stored = [&](const std::vector<Artifact>& named) -> Result<void, std::string> {
    for (const Artifact& artifact : named) {
      std::uint64_t size = 0;
      if (!regular_file(folder.artifact(artifact.sha256), &size))
        return fail("the release names " + artifact.sha256 + ", which is not in " + folder.artifacts().string());
      if (size != artifact.size)
        return fail("the stored file " + folder.artifact(artifact.sha256).string() + " has the wrong size");
    }
    return {};
  };
  // This must come before the index step below, which opens files in the artifacts folder to learn
  // what else the release needs.
  TRY(all_stored(artifacts_of(*release)));
  // Then what the release's bundle index names.
  if (release->mac_game && release->mac_game->index) {
    // Only the names and sizes are gathered here; the same presence and size test then runs over
    // them.
    const auto pieces = TRY(delta::delta_artifacts(folder.root, *release->mac_game->index));
    TRY(all_stored(pieces));
  }
  return {};
}

}  // namespace service
