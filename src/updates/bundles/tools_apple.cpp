// The bundle tools on macOS: the system's own programs, run directly and waited for.
#include <fcntl.h>
#include <stdio.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>
#include <vector>

#include "platform/bundle/links_inside.hpp"
#include "platform/bundle/plist.hpp"
#include "platform/os/flush.hpp"
#include "platform/os/process.hpp"
#include "updates/bundles/tools.hpp"

namespace updates::macos {

static_assert(rename_swap == RENAME_SWAP && rename_exclusive == RENAME_EXCL);

namespace {

constexpr const char* lsregister =
    "/System/Library/Frameworks/CoreServices.framework/Frameworks/LaunchServices.framework/Support/lsregister";

// The program's standard output when it exits with status 0. A warning on standard error is
// not the value, so os::run_with_output keeps it away from the output.
std::optional<std::string> captured_output(const std::string& program, const std::vector<std::string>& args) {
  auto run = os::run_with_output(program, args);
  if (!run || run->status != 0) return std::nullopt;
  return std::move(run->output);
}

}  // namespace

std::optional<std::string> plist(const std::filesystem::path& bundle, const std::string& key) {
  auto output = captured_output("/usr/bin/plutil",
                                {"-extract", key, "raw", "-o", "-", (bundle / "Contents/Info.plist").string()});
  if (!output) return std::nullopt;
  return bundle::clean_text(*output);
}

const char* const signature_listing = "Contents/_CodeSignature/CodeResources";

// Signed by the studio: a certificate Apple issued to the build's team. Without the requirement
// codesign accepts any valid signature, an ad hoc one or another team's included. A development
// build without a team checks the signature alone.
bool signed_bundle(const std::filesystem::path& bundle, const Settings& settings) {
  std::vector<std::string> args{"--verify", "--deep", "--strict"};
  if (!settings.team_id.empty())
    args.push_back("-R=anchor apple generic and certificate leaf[subject.OU] = \"" + settings.team_id + "\"");
  args.push_back(bundle.string());
  return os::run("/usr/bin/codesign", args) == 0;
}

void register_bundle(const std::filesystem::path& bundle) {
  int fd = ::open(bundle.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::futimens(fd, nullptr);
    ::close(fd);
  }
  os::run(lsregister, {"-f", bundle.string()});
}

Result<void, ToolError> rename(const std::filesystem::path& from, const std::filesystem::path& to, unsigned flags) {
  if (from.native().find('\0') != std::string::npos || to.native().find('\0') != std::string::npos)
    return fail(ToolError::refused);
  if (::renamex_np(from.c_str(), to.c_str(), flags) != 0) return fail(ToolError::refused);
  os::flush_folder(to.parent_path());
  return {};
}

namespace {

// ditto's exit status names no cause, so it cannot tell a full disk from a bad archive. The disk
// can: less room left on it than the archive itself takes means the unpacked files did not fit
// (a bundle unpacks to at least its zip's size).
bool disk_full(const std::filesystem::path& archive, const std::filesystem::path& into) {
  struct stat zip {};
  struct statfs volume {};
  if (::stat(archive.c_str(), &zip) != 0 || ::statfs(into.c_str(), &volume) != 0) return false;
  return volume.f_bavail * volume.f_bsize < static_cast<std::uint64_t>(zip.st_size);
}

}  // namespace

Result<void, ToolError> unzip(const std::filesystem::path& archive, const std::filesystem::path& into) {
  if (os::run("/usr/bin/ditto", {"-x", "-k", "--norsrc", archive.string(), into.string()}) != 0)
    return fail(disk_full(archive, into) ? ToolError::disk_refused : ToolError::bad_archive);
  // ditto writes what the archive says, links included; none may lead out of the folder.
  if (!bundle::links_stay_inside(into)) return fail(ToolError::bad_archive);
  return {};
}

}  // namespace updates::macos
