// The bundle tools on macOS: the system's own programs, run directly and waited for.
#ifdef __APPLE__

#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/bundle/plist.hpp"
#include "platform/os/process.hpp"
#include "updates/macos/tools.hpp"

extern char** environ;

namespace updates::macos {
namespace {

constexpr const char* lsregister =
    "/System/Library/Frameworks/CoreServices.framework/Frameworks/LaunchServices.framework/Support/lsregister";

// Runs the program with its standard output captured and its standard error kept away from
// ours; the output when it exits with status 0. A warning on standard error is not the value.
std::optional<std::string> captured_output(const std::string& program, const std::vector<std::string>& args) {
  int ends[2];
  // The child writes into ends[1] and this process reads from ends[0].
  if (::pipe(ends) != 0) return std::nullopt;
  ::fcntl(ends[0], F_SETFD, FD_CLOEXEC);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclose(&actions, ends[0]);
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  // posix_spawn finds the end of the arguments by this null pointer.
  argv.push_back(nullptr);
  pid_t pid = 0;
  int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(ends[1]);
  std::string output;
  if (spawned == 0) {
    char buffer[4096];
    // Read to the end before waiting for the exit: a child that fills the pipe blocks until
    // someone reads, so waiting first could hang both. The end only comes once our own copy of the
    // write end is closed, as done above.
    for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) != 0;) {
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) break;
      output.append(buffer, static_cast<std::size_t>(n));
    }
  }
  ::close(ends[0]);
  // posix_spawn returns its error number; on failure there is no child to wait for.
  if (spawned != 0) return std::nullopt;
  // Also reached after a read error, so the child is still waited for.
  auto status = os::wait_exit(pid);
  if (!status || *status != 0) return std::nullopt;
  return output;
}

}  // namespace

// "raw" prints the bare value instead of a plist around it, and "-o -" sends it to standard
// output, where it is captured. A missing key makes plutil exit with an error, which gives nothing
// here.
std::optional<std::string> plist(const std::filesystem::path& bundle, const std::string& key) {
  auto output = captured_output("/usr/bin/plutil",
                                {"-extract", key, "raw", "-o", "-", (bundle / "Contents/Info.plist").string()});
  if (!output) return std::nullopt;
  return bundle::clean_text(*output);
}

// --deep takes in the code nested inside the bundle; a result other than 0 counts as not signed.
bool signed_bundle(const std::filesystem::path& bundle, const Settings&) {
  return os::run("/usr/bin/codesign", {"--verify", "--deep", "--strict", bundle.string()}) == 0;
}

// A null time sets the folder's access and modification times to now. This is best effort: if the
// folder cannot be opened, registration is still tried, and its result is not reported.
void register_bundle(const std::filesystem::path& bundle) {
  int fd = ::open(bundle.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::futimens(fd, nullptr);
    ::close(fd);
  }
  os::run(lsregister, {"-f", bundle.string()});
}

// The flags reach renamex_np unchanged, so the caller decides what happens to an existing target:
// 0 replaces as rename does, RENAME_EXCL fails, RENAME_SWAP exchanges the two.
Result<void, ToolError> rename(const std::filesystem::path& from, const std::filesystem::path& to, unsigned flags) {
  if (from.native().find('\0') != std::string::npos || to.native().find('\0') != std::string::npos)
    return fail(ToolError::refused);
  if (::renamex_np(from.c_str(), to.c_str(), flags) != 0) return fail(ToolError::refused);
  return {};
}

// ditto's exit status does not tell a full disk from a bad archive.
Result<void, ToolError> unzip(const std::filesystem::path& archive, const std::filesystem::path& into) {
  if (os::run("/usr/bin/ditto", {"-x", "-k", "--norsrc", archive.string(), into.string()}) != 0)
    return fail(ToolError::bad_archive);
  return {};
}

}  // namespace updates::macos

#endif
