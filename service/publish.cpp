#include "service/publish.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "platform/crypto.hpp"
#include "platform/os/atomic_file.hpp"
#include "service/bundle_builder.hpp"
#include "service/delta/earlier_release.hpp"
#include "service/delta/index_builder.hpp"
#include "service/data_folder.hpp"
#include "service/files.hpp"
#include "service/info_plist.hpp"
#include "service/zip_writer.hpp"

namespace service {
namespace {

namespace fs = std::filesystem;

// Signed in either form the launchers check: the seal of the Linux form (Seal.json and its
// signature), or codesign's, made on the studio's Mac (CodeResources; whether it holds is the
// Mac's to check, with the team's certificate).
bool sealed(const fs::path& bundle) {
  std::error_code ec;
  const fs::path signature = bundle / "Contents/_CodeSignature";
  return (fs::is_regular_file(signature / "Seal.json", ec) && fs::is_regular_file(signature / "Seal.sig", ec)) ||
         fs::is_regular_file(signature / "CodeResources", ec);
}

std::optional<std::string> plist_value(const fs::path& bundle, const char* key) {
  return info_plist_string(bundle / "Contents" / "Info.plist", key);
}

// A problem with the game bundle, if any.
Result<void, std::string> check_game_bundle(const fs::path& bundle) {
  if (bundle.filename() != game_bundle_name)
    return fail("the game bundle must be named " + std::string(game_bundle_name));
  if (plist_value(bundle, "CFBundleExecutable") != game_executable_name)
    return fail("the game bundle's CFBundleExecutable is not " + std::string(game_executable_name));
  auto digest = file_digest(bundle_executable(bundle, game_executable_name));
  if (!digest) return fail("the game bundle has no Contents/MacOS/" + std::string(game_executable_name));
  if (plist_value(bundle, "QuillmereGameSHA256") != digest->sha256)
    return fail("the game bundle's QuillmereGameSHA256 is not the digest of its executable");
  if (!sealed(bundle)) return fail("the game bundle is neither sealed nor codesigned");
  return {};
}

Result<void, std::string> check_launcher_bundle(const fs::path& bundle, std::uint64_t build) {
  std::error_code ec;
  if (bundle.filename() != launcher_bundle_name)
    return fail("the launcher bundle must be named " + std::string(launcher_bundle_name));
  if (plist_value(bundle, "CFBundleExecutable") != launcher_executable_name)
    return fail("the launcher bundle's CFBundleExecutable is not " + std::string(launcher_executable_name));
  if (plist_value(bundle, "CFBundleVersion") != std::to_string(build))
    return fail("the launcher bundle's CFBundleVersion is not the launcher build " + std::to_string(build));
  if (!fs::is_regular_file(bundle_executable(bundle, launcher_executable_name), ec))
    return fail("the launcher bundle has no Contents/MacOS/" + std::string(launcher_executable_name));
  if (!fs::is_regular_file(launcher_build_icon(bundle, build), ec))
    return fail("the launcher bundle has no build icon " + launcher_build_icon(bundle, build).filename().string());
  if (!sealed(bundle)) return fail("the launcher bundle is neither sealed nor codesigned");
  return {};
}

bool copy_into(int from, int to) {
  std::vector<char> buffer(1 << 16);
  for (;;) {
    ssize_t n = ::read(from, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n == 0;
    for (ssize_t done = 0; done < n;) {
      ssize_t w = ::write(to, buffer.data() + done, static_cast<std::size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return false;
      done += w;
    }
  }
}

Result<Artifact, std::string> zip_and_store(const fs::path& data, const fs::path& bundle) {
  fs::path zip = DataFolder{data}.artifacts() / (".zip-" + std::to_string(::getpid()));
  TRY(zip_bundle(bundle, zip));
  auto stored = store_artifact(data, zip);
  std::error_code ec;
  fs::remove(zip, ec);
  return stored;
}

// Launchers refuse a release below the one they hold; one they hold can only have come from the
// manifest now published, and only if this key signed it.
Result<void, std::string> rollback_problem(const PublishRequest& request) {
  auto text = read_file(DataFolder{request.data}.manifest(), envelope_limit);
  if (!text) return {};
  auto published = read_envelope(*text, request.key.public_key);
  if (!published) return {};
  auto lower = [&](const char* what, std::uint64_t wanted, std::uint64_t held) -> Result<void, std::string> {
    if (wanted >= held) return {};
    return fail(std::string(what) + " " + std::to_string(wanted) + " is lower than the published " + what + " " +
                std::to_string(held) + ": launchers that have the published release would refuse every update" +
                " (--allow-rollback publishes it all the same)");
  };
  TRY(lower("revision", request.revision, published->revision));
  return lower("launcher build", request.launcher_build, published->launcher_build);
}

}  // namespace

Result<Artifact, std::string> store_artifact(const fs::path& data, const fs::path& file) {
  DataFolder folder{data};
  int from = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (from < 0) return fail("cannot read " + file.string());
  // Named by its digest once it is known; an uncommitted copy takes its temporary with it.
  auto copy = os::PendingFile::create(folder.artifacts() / "store", {.mode = 0644});
  bool ok = copy && copy_into(from, copy->fd());
  ::close(from);
  // The digest is taken of the stored copy, so what is named is exactly what is served.
  auto digest = ok ? file_digest(copy->temp()) : std::nullopt;
  if (!digest) return fail("cannot store " + file.string() + " in " + folder.artifacts().string());
  if (digest->size < 1 || digest->size > artifact_limit) return fail(file.string() + " must hold 1 to 134217728 bytes");
  if (!copy->commit_as(folder.artifact(digest->sha256)))
    return fail("cannot store " + file.string() + " in " + folder.artifacts().string());
  return Artifact{digest->sha256, digest->size};
}

namespace {

// What makes the request unpublishable, before anything is stored.
Result<void, std::string> request_problem(const PublishRequest& request) {
  if (request.version.empty()) return fail("the version must not be empty");
  if (request.revision == 0 || request.launcher_build == 0) return fail("the revision and launcher build must not be 0");
  if (!request.allow_rollback) TRY(rollback_problem(request));
  TRY(check_game_bundle(request.game_bundle));
  if (request.launcher_bundle) TRY(check_launcher_bundle(*request.launcher_bundle, request.launcher_build));
  return {};
}

// The release's files in the store, and the record naming them (with the delta index built,
// when asked for, to be remembered once the manifest is written).
struct Stored {
  ReleaseRecord release;
  std::optional<delta::BuiltIndex> index;
};

Result<Stored, std::string> store_release(const PublishRequest& request) {
  DataFolder folder{request.data};
  std::error_code ec;
  fs::create_directories(folder.artifacts(), ec);
  fs::create_directories(folder.manifest().parent_path(), ec);
  if (ec) return fail("cannot create the folders of " + request.data.string());

  Stored stored;
  ReleaseRecord& release = stored.release;
  release.version = request.version;
  release.revision = request.revision;
  release.launcher_build = request.launcher_build;
  const Artifact game = TRY(store_artifact(request.data, bundle_executable(request.game_bundle, game_executable_name)));
  const Artifact game_zip = TRY(zip_and_store(request.data, request.game_bundle));
  release.game = game;
  release.launcher = TRY(store_artifact(request.data, request.launcher));
  release.mac_game = MacGame{game_zip, game};
  if (request.delta_index) {
    stored.index = TRY(delta::build_index(request.data, request.game_bundle));
    release.mac_game->index = stored.index->head;
  }
  if (request.launcher_bundle) {
    release.mac_bundle = TRY(zip_and_store(request.data, *request.launcher_bundle));
    release.mac_executable =
        TRY(store_artifact(request.data, bundle_executable(*request.launcher_bundle, launcher_executable_name)));
  }
  return stored;
}


std::uint64_t utc_seconds() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  return static_cast<std::uint64_t>(std::max<std::int64_t>(0, std::chrono::duration_cast<std::chrono::seconds>(since).count()));
}

// Signs the record and writes, first, the delta history for it (`index`, when the release has
// one), then the manifest envelope. The manifest's rename is the one moment of publishing:
// every file it names is in place before it, and nothing is left to fail after it.
Result<void, std::string> sign_and_write(const fs::path& data, const SigningKey& key, const ReleaseRecord& release,
                                         const std::optional<Artifact>& index) {
  DataFolder folder{data};
  std::string payload = payload_text(release);
  const Signature signature = TRY(sign(key, crypto::bytes_of(payload)));
  std::string envelope = envelope_text(payload, signature);
  if (envelope.size() > envelope_limit) return fail("the manifest would exceed 8192 bytes; shorten the version");
  if (!delta::remember_index(data, index, payload)) return fail("cannot write the delta history of " + data.string());
  if (!write_file_atomic(folder.manifest(), envelope)) return fail("cannot write " + folder.manifest().string());
  return {};
}

Result<ReleaseRecord, std::string> publish_unchecked(const PublishRequest& request) {
  TRY(request_problem(request));
  Stored stored = TRY(store_release(request));
  stored.release.expires = utc_seconds() + request.lifetime_days * seconds_per_day;
  std::optional<Artifact> index;
  if (stored.index) index = stored.index->index;
  TRY(sign_and_write(request.data, request.key, stored.release, index));
  return stored.release;
}

}  // namespace

Result<ReleaseRecord, std::string> publish(const PublishRequest& request) {
  auto published = publish_unchecked(request);
  if (published) return published;
  std::error_code ec;
  const bool had_one = fs::is_regular_file(DataFolder{request.data}.manifest(), ec);
  return fail(published.error() + (had_one ? "; nothing was published, the previous release is still served"
                                           : "; nothing was published"));
}

Result<ReleaseRecord, std::string> refresh(const fs::path& data, const SigningKey& key, std::uint64_t lifetime_days) {
  DataFolder folder{data};
  auto text = read_file(folder.manifest(), envelope_limit);
  if (!text) return fail("there is no manifest in " + folder.manifest().string() + " to refresh");
  auto release = read_envelope(*text, key.public_key);
  TRY(release);
  release->expires = utc_seconds() + lifetime_days * seconds_per_day;
  // The history is confirmed for the manifest served now; the new payload has no new index.
  if (auto written = sign_and_write(data, key, *release, std::nullopt); !written)
    return fail(written.error() + "; the manifest served is unchanged");
  return release;
}

}  // namespace service
