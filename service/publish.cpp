#include "service/publish.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <vector>

#include "platform/crypto.hpp"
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
using Error = std::unexpected<std::string>;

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

// A problem with the game bundle, or nothing.
std::optional<std::string> check_game_bundle(const fs::path& bundle) {
  if (bundle.filename() != game_bundle_name) return "the game bundle must be named " + std::string(game_bundle_name);
  if (plist_value(bundle, "CFBundleExecutable") != game_executable_name)
    return "the game bundle's CFBundleExecutable is not " + std::string(game_executable_name);
  auto digest = file_digest(bundle_executable(bundle, game_executable_name));
  if (!digest) return "the game bundle has no Contents/MacOS/" + std::string(game_executable_name);
  if (plist_value(bundle, "QuillmereGameSHA256") != digest->sha256)
    return "the game bundle's QuillmereGameSHA256 is not the digest of its executable";
  if (!sealed(bundle)) return "the game bundle is neither sealed nor codesigned";
  return std::nullopt;
}

std::optional<std::string> check_launcher_bundle(const fs::path& bundle, std::uint64_t build) {
  std::error_code ec;
  if (bundle.filename() != launcher_bundle_name)
    return "the launcher bundle must be named " + std::string(launcher_bundle_name);
  if (plist_value(bundle, "CFBundleExecutable") != launcher_executable_name)
    return "the launcher bundle's CFBundleExecutable is not " + std::string(launcher_executable_name);
  if (plist_value(bundle, "CFBundleVersion") != std::to_string(build))
    return "the launcher bundle's CFBundleVersion is not the launcher build " + std::to_string(build);
  if (!fs::is_regular_file(bundle_executable(bundle, launcher_executable_name), ec))
    return "the launcher bundle has no Contents/MacOS/" + std::string(launcher_executable_name);
  if (!fs::is_regular_file(launcher_build_icon(bundle, build), ec))
    return "the launcher bundle has no build icon " + launcher_build_icon(bundle, build).filename().string();
  if (!sealed(bundle)) return "the launcher bundle is neither sealed nor codesigned";
  return std::nullopt;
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

std::expected<Artifact, std::string> zip_and_store(const fs::path& data, const fs::path& bundle) {
  fs::path zip = DataFolder{data}.artifacts() / (".zip-" + std::to_string(::getpid()));
  if (auto zipped = zip_bundle(bundle, zip); !zipped) return Error(zipped.error());
  auto stored = store_artifact(data, zip);
  std::error_code ec;
  fs::remove(zip, ec);
  return stored;
}

// Launchers refuse a release below the one they hold; one they hold can only have come from the
// manifest now published, and only if this key signed it.
std::optional<std::string> rollback_problem(const PublishSpec& spec) {
  auto text = read_file(DataFolder{spec.data}.manifest(), envelope_limit);
  if (!text) return std::nullopt;
  auto published = read_envelope(*text, spec.key.public_key);
  if (!published) return std::nullopt;
  auto lower = [&](const char* what, std::uint64_t wanted, std::uint64_t held) -> std::optional<std::string> {
    if (wanted >= held) return std::nullopt;
    return std::string(what) + " " + std::to_string(wanted) + " is lower than the published " + what + " " +
           std::to_string(held) + ": launchers that have the published release would refuse every update" +
           " (--allow-rollback publishes it all the same)";
  };
  if (auto problem = lower("revision", spec.revision, published->revision)) return problem;
  return lower("launcher build", spec.launcher_build, published->launcher_build);
}

}  // namespace

std::expected<Artifact, std::string> store_artifact(const fs::path& data, const fs::path& file) {
  DataFolder folder{data};
  fs::path temp = folder.artifacts() / (".store-" + std::to_string(::getpid()));
  int from = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (from < 0) return Error("cannot read " + file.string());
  int to = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  bool ok = to >= 0 && copy_into(from, to) && ::fsync(to) == 0;
  ::close(from);
  if (to >= 0) ok = ::close(to) == 0 && ok;
  // The digest is taken of the stored copy, so what is named is exactly what is served.
  auto digest = ok ? file_digest(temp) : std::nullopt;
  std::error_code ec;
  if (!digest) {
    fs::remove(temp, ec);
    return Error("cannot store " + file.string() + " in " + folder.artifacts().string());
  }
  if (digest->size < 1 || digest->size > artifact_limit) {
    fs::remove(temp, ec);
    return Error(file.string() + " must hold 1 to 134217728 bytes");
  }
  fs::rename(temp, folder.artifact(digest->sha256), ec);
  if (ec) {
    fs::remove(temp, ec);
    return Error("cannot store " + file.string() + " in " + folder.artifacts().string());
  }
  return Artifact{digest->sha256, digest->size};
}

std::expected<ReleaseRecord, std::string> publish(const PublishSpec& spec) {
  if (spec.version.empty()) return Error("the version must not be empty");
  if (spec.revision == 0 || spec.launcher_build == 0) return Error("the revision and launcher build must not be 0");
  if (!spec.allow_rollback)
    if (auto problem = rollback_problem(spec)) return Error(*problem);
  if (auto problem = check_game_bundle(spec.game_bundle)) return Error(*problem);
  if (spec.launcher_bundle)
    if (auto problem = check_launcher_bundle(*spec.launcher_bundle, spec.launcher_build)) return Error(*problem);

  DataFolder folder{spec.data};
  std::error_code ec;
  fs::create_directories(folder.artifacts(), ec);
  fs::create_directories(folder.manifest().parent_path(), ec);
  if (ec) return Error("cannot create the folders of " + spec.data.string());

  ReleaseRecord release;
  release.version = spec.version;
  release.revision = spec.revision;
  release.launcher_build = spec.launcher_build;
  auto game = store_artifact(spec.data, bundle_executable(spec.game_bundle, game_executable_name));
  if (!game) return Error(game.error());
  auto game_zip = zip_and_store(spec.data, spec.game_bundle);
  if (!game_zip) return Error(game_zip.error());
  auto launcher = store_artifact(spec.data, spec.launcher);
  if (!launcher) return Error(launcher.error());
  release.game = *game;
  release.launcher = *launcher;
  release.mac_game = MacGame{*game_zip, *game};
  std::optional<delta::BuiltIndex> index;
  if (spec.delta_index) {
    auto built = delta::build_index(spec.data, spec.game_bundle);
    if (!built) return Error(built.error());
    index = *built;
    release.mac_game->index = built->head;
  }
  if (spec.launcher_bundle) {
    auto bundle_zip = zip_and_store(spec.data, *spec.launcher_bundle);
    if (!bundle_zip) return Error(bundle_zip.error());
    auto executable = store_artifact(spec.data, bundle_executable(*spec.launcher_bundle, launcher_executable_name));
    if (!executable) return Error(executable.error());
    release.mac_bundle = *bundle_zip;
    release.mac_executable = *executable;
  }

  std::string payload = payload_text(release);
  auto signature = sign(spec.key, crypto::bytes_of(payload));
  if (!signature) return Error(signature.error());
  std::string envelope = envelope_text(payload, *signature);
  if (envelope.size() > envelope_limit) return Error("the manifest would exceed 8192 bytes; shorten the version");
  if (!write_file_atomic(folder.manifest(), envelope)) return Error("cannot write " + folder.manifest().string());
  if (index && !delta::remember_index(spec.data, index->index))
    return Error("cannot write the delta history of " + spec.data.string());
  return release;
}

}  // namespace service
