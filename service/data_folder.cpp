#include "service/data_folder.hpp"

#include <sys/stat.h>

#include "service/delta/delta_artifacts.hpp"
#include "service/files.hpp"
#include "service/release_record.hpp"

namespace service {
namespace {

bool regular_file(const std::filesystem::path& path, std::uint64_t* size = nullptr) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (size) *size = static_cast<std::uint64_t>(st.st_size);
  return true;
}

}  // namespace

std::optional<std::string> check_data_folder(const DataFolder& folder, const PublicKey& release_key) {
  struct stat st {};
  if (::stat(folder.root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return "the data folder " + folder.root.string() + " does not exist";
  for (const auto& path : {folder.manifest(), folder.status(), folder.news()})
    if (!regular_file(path)) return "the data folder lacks " + path.string();

  auto envelope = read_file(folder.manifest(), envelope_limit);
  if (!envelope) return "the manifest " + folder.manifest().string() + " is unreadable or over 8192 bytes";
  auto release = read_envelope(*envelope, release_key);
  if (!release) return release.error() + " (" + folder.manifest().string() + ")";
  auto all_stored = [&](const std::vector<Artifact>& named) -> std::optional<std::string> {
    for (const Artifact& artifact : named) {
      std::uint64_t size = 0;
      if (!regular_file(folder.artifact(artifact.sha256), &size))
        return "the release names " + artifact.sha256 + ", which is not in " + folder.artifacts().string();
      if (size != artifact.size)
        return "the stored file " + folder.artifact(artifact.sha256).string() + " has the wrong size";
    }
    return std::nullopt;
  };
  if (auto problem = all_stored(artifacts_of(*release))) return problem;
  // Then what the release's bundle index names.
  if (release->mac_game && release->mac_game->index) {
    auto pieces = delta::delta_artifacts(folder.root, *release->mac_game->index);
    if (!pieces) return pieces.error();
    if (auto problem = all_stored(*pieces)) return problem;
  }
  return std::nullopt;
}

}  // namespace service
