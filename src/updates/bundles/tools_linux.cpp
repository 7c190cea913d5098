// The bundle tools on Linux: libplist, the bundle seal, libarchive and renameat2.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/bundle/extract.hpp"
#include "platform/bundle/plist.hpp"
#include "platform/bundle/seal.hpp"
#include "platform/os/flush.hpp"
#include "updates/bundles/tools.hpp"

namespace updates::macos {

std::optional<std::string> plist(const std::filesystem::path& bundle, const std::string& key) {
  auto raw = bundle::plist_value(bundle / "Contents/Info.plist", key);
  if (!raw) return std::nullopt;
  return bundle::clean_text(*raw);
}

const char* const signature_listing = "Contents/_CodeSignature/Seal.json";

// The seal is checked against code_signing_key; team_id, which the macOS version puts into its
// requirement, plays no part here.
bool signed_bundle(const std::filesystem::path& bundle, const Settings& settings) {
  return bundle::seal::verify(bundle, settings.code_signing_key);
}

void register_bundle(const std::filesystem::path& bundle) {
  int fd = ::open(bundle.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A bundle that cannot be opened as a folder is passed over; otherwise its access and
  // modification times are set to now, and no program is run as on macOS.
  if (fd < 0) return;
  ::futimens(fd, nullptr);
  ::close(fd);
}

Result<void, ToolError> rename(const std::filesystem::path& from, const std::filesystem::path& to, unsigned flags) {
  // c_str() ends at the first NUL, so such a path would name another file than the one given.
  if (from.native().find('\0') != std::string::npos || to.native().find('\0') != std::string::npos)
    return fail(ToolError::refused);
  // Callers pass the macOS flag values, so each bit is translated. Both at once reach the kernel,
  // which rejects the pair.
  unsigned linux_flags = 0;
  if (flags & rename_swap) linux_flags |= RENAME_EXCHANGE;
  if (flags & rename_exclusive) linux_flags |= RENAME_NOREPLACE;
  // An unknown bit is refused before the disk is touched; dropping it could leave a plain rename
  // that overwrites the target.
  if ((flags & ~unsigned(rename_swap | rename_exclusive)) != 0) return fail(ToolError::refused);
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), linux_flags) != 0)
    return fail(ToolError::refused);
  os::flush_folder(to.parent_path());
  return {};
}

Result<void, ToolError> unzip(const std::filesystem::path& archive, const std::filesystem::path& into) {
  switch (bundle::extract_zip(archive, into)) {
    case bundle::Unzipped::done: return {};
    case bundle::Unzipped::disk_refused: return fail(ToolError::disk_refused);
    case bundle::Unzipped::bad_archive: break;
  }
  return fail(ToolError::bad_archive);
}

}  // namespace updates::macos
