#include "updates/artifact.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>

#include "platform/crypto.hpp"
#include "platform/os/regular_file.hpp"
#include "platform/os/write_all.hpp"
#include "texts.hpp"
#include "updates/atomic_write.hpp"
#include "updates/client.hpp"
#include "updates/download.hpp"
#include "updates/home.hpp"
#include "jobs/job.hpp"

namespace updates {

Result<std::filesystem::path> root() {
  auto home = home_folder();
  if (!home) return fail(texts::check_permissions);
  return *home / "Library/Application Support" / "Quillmere" / "installed" / "macos-arm64";
}

std::filesystem::path artifact_path(const Artifact& artifact, const std::filesystem::path& root) {
  return root / artifact.sha256;
}

bool intact(const Artifact& artifact, const std::filesystem::path& file) {
  auto fd = os::open_regular(file);  // follows symbolic links
  struct stat st {};
  if (!fd || ::fstat(fd->get(), &st) != 0 || static_cast<std::uint64_t>(st.st_size) != artifact.size) return false;
  // Hashed in pieces: an installed file can be as large as any artifact. One that shrinks while
  // it is read gives another digest; one that grows is cut at its size.
  std::vector<std::uint8_t> buffer(1 << 20);
  return os::sha256_of(*fd, buffer, artifact.size) == artifact.sha256;
}

namespace {

Result<std::vector<std::uint8_t>> receive(const Artifact& artifact, ArtifactIntake& intake,
                                          const net::ServiceClient& client, const std::string& ticket) {
  auto url = client.service_origin() + "/releases/" + artifact.sha256 + ".bin";
  // Up to 128 MiB: a slow line may take longer than any whole-call limit, only a stall ends it.
  auto read = get(
      client, url, ticket, [&](std::span<const std::uint8_t> chunk) { return intake.take(chunk); }, true);
  TRY(read);
  return intake.finish();
}

}  // namespace

namespace {

// The bytes of a partial download, when `partial` is a regular file (never followed) shorter
// than the artifact; anything else there is removed.
std::string kept_start(const Artifact& artifact, const std::filesystem::path& partial) {
  auto kept = os::read_regular(partial, static_cast<std::size_t>(std::min(artifact.size, artifact_limit)),
                               os::Links::refuse);
  if (kept && kept->size() < artifact.size) return std::move(*kept);
  std::error_code ec;
  if (!kept && kept.error() == std::errc::no_such_file_or_directory) return {};
  std::filesystem::remove_all(partial, ec);  // a link itself, not its target
  return {};
}

}  // namespace

Result<std::vector<std::uint8_t>> download_resumable(const Artifact& artifact, const std::filesystem::path& partial,
                                                     const net::ServiceClient& client, const std::string& ticket,
                                                     const Events& events, const char* label) {
  const std::string kept = kept_start(artifact, partial);
  os::Fd out(::open(partial.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
  const auto url = client.service_origin() + "/releases/" + artifact.sha256 + ".bin";
  for (bool resume = !kept.empty() && out;; resume = false) {
    ArtifactIntake intake(artifact, events, label);
    if (resume) TRY(intake.take(crypto::bytes_of(kept)));
    else if (out && ::ftruncate(out.get(), 0) != 0) out.reset();
    bool keeping = static_cast<bool>(out);
    auto read = get(
        client, url, ticket,
        [&](std::span<const std::uint8_t> chunk) -> Result<void> {
          TRY(intake.take(chunk));
          // Only a help for the next run: a partial file that cannot be written costs nothing now.
          if (keeping && !os::write_all(out.get(), chunk)) keeping = false;
          return {};
        },
        true, resume ? std::optional(ByteRange{kept.size(), artifact.size - kept.size()}) : std::nullopt);
    // A service or cache that does not answer the range: the whole once more, from the start.
    if (!read && resume && read.error() == texts::release_unavailable) continue;
    // Cut off or stalled: what arrived stays, a start of the artifact, for the next run.
    // Anything else says nothing good of the bytes.
    if (!read) {
      std::error_code ec;
      if (read.error() != texts::download_interrupted || std::filesystem::file_size(partial, ec) == 0)
        std::filesystem::remove(partial, ec);
      return fail(read.error());
    }
    auto bytes = intake.finish();
    std::error_code ec;
    std::filesystem::remove(partial, ec);
    return bytes;
  }
}

Result<std::vector<std::uint8_t>> download(const Artifact& artifact, const net::ServiceClient& client,
                                           const std::string& ticket, const Events& events, const char* label) {
  ArtifactIntake intake(artifact, events, label);
  return receive(artifact, intake, client, ticket);
}

Result<std::filesystem::path> install(const Artifact& artifact, const std::filesystem::path& root,
                                      const net::ServiceClient& client, const std::string& ticket,
                                      const Events& events) {
  auto file = artifact_path(artifact, root);
  if (intact(artifact, file)) return file;
  // The bytes go into the temp file while they arrive, so the disk works during the download;
  // the temp takes the final name only after their size and digest checked out. A temp that
  // cannot be created fails the install, but only after the download's own outcome.
  auto pending = PendingFile::create(file);
  ArtifactIntake intake(artifact, events, texts::label_updating_launcher, pending ? &*pending : nullptr);
  auto bytes = receive(artifact, intake, client, ticket);
  TRY(bytes);
  if (!pending || intake.copy_error() || !pending->commit(true)) return fail(texts::check_permissions);
  return file;
}

}  // namespace updates
