/*
 * Builds, seals and zips app bundles by running the release tool, and runs steps in forked
 * children under a file size limit or without root's powers. The bundle makers write a small shell
 * script as the executable unless given one, have the tool lay out the bundle, then seal it. The
 * child helpers learn the result from the exit status alone, so whatever a step changes in memory,
 * a failed expectation included, stays in the child; changes on disk remain.
 */
#include "bundles.hpp"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <string_view>

#include <gtest/gtest.h>

#include "dev_paths.hpp"
#include "platform/bundle/seal.hpp"
#include "platform/os/process.hpp"
#include "texts.hpp"

namespace bundle_test {

const Settings& settings() { return build_settings(); }

// A failed ASSERT returns from this function only: the test is marked as failed, but the caller
// carries on with its next line.
void release_tool(const std::vector<std::string>& args) {
  auto status = os::run(QUILLMERE_RELEASE_BIN, args);
  ASSERT_EQ(status, 0) << "quillmere-release " << (args.empty() ? "" : args[0]) << " failed";
}

namespace {

fs::path script(const fs::path& path, const std::string& words) {
  write_text(path, "#!/bin/sh\necho " + words + "\n");
  ::chmod(path.c_str(), 0755);
  return path;
}

fs::path icon(const fs::path& folder) {
  fs::path file = folder / "icon.icns";
  // The content is a placeholder. An icon that is already there is kept, so a test can put its own
  // in the folder first.
  if (!fs::exists(file)) write_text(file, "icns");
  return file;
}

}  // namespace

fs::path game_bundle(const fs::path& folder, const std::string& words, const std::string& version) {
  fs::create_directories(folder);
  fs::path app = folder / "Quillmere.app";
  release_tool({"bundle", "game", "--executable", script(folder / "game.sh", words).string(), "--icon",
                icon(folder).string(), "--version", version, "--out", app.string()});
  reseal(app);
  return app;
}

fs::path launcher_bundle(const fs::path& folder, std::uint64_t build, const fs::path& executable) {
  fs::create_directories(folder);
  fs::path app = folder / "Quillmere Launcher.app";
  fs::path program = executable.empty() ? script(folder / "launcher.sh", "launcher-" + std::to_string(build)) : executable;
  release_tool({"bundle", "launcher", "--executable", program.string(), "--icon", icon(folder).string(), "--build",
                std::to_string(build), "--out", app.string()});
  reseal(app);
  return app;
}

void reseal(const fs::path& bundle) { release_tool({"seal", bundle.string(), "--key", dev::bundle_private}); }

std::vector<std::uint8_t> zipped(const fs::path& bundle) {
  fs::path zip = bundle.parent_path() / (bundle.filename().string() + ".zip");
  // An earlier zip of the same bundle goes first, so that a test can change the bundle and zip it
  // again.
  fs::remove(zip);
  release_tool({"zip", bundle.string(), zip.string()});
  return read_bytes(zip);
}

void write_info_plist(const fs::path& bundle, const std::map<std::string, std::string>& values) {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
  // Keys and values are written without escaping, so they must not contain characters such as & or
  // <.
  for (const auto& [key, value] : values) xml += "<key>" + key + "</key><string>" + value + "</string>\n";
  xml += "</dict>\n</plist>\n";
  write_text(bundle / "Contents/Info.plist", xml);
}

std::vector<std::uint8_t> read_bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string under_file_limit(std::uint64_t limit, const std::function<Result<void>()>& step) {
  // The child answers with the text's place in this list.
  const char* const answers[] = {texts::check_permissions, texts::verification_failed, texts::app_update_pending,
                                 texts::game_folder_in_use};
  const pid_t child = ::fork();
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG
    const rlimit files{limit, limit};
    // Exit codes: 0 for success, 1 to 4 for a text in answers, 99 for a failure with another text,
    // 100 when the limit could not be set. A step failing with the second text, for example, exits
    // with 2, and the parent returns answers[1].
    int code = 100;
    if (::setrlimit(RLIMIT_FSIZE, &files) == 0) {
      const auto outcome = step();
      code = outcome ? 0 : 99;
      for (int i = 0; !outcome && i < static_cast<int>(std::size(answers)); ++i)
        if (std::string_view(outcome.error()) == answers[i]) code = i + 1;
    }
    ::_exit(code);
  }
  if (child < 0) return "no child process";
  int status = 0;
  // A signal can interrupt the wait before the child has ended, so it is repeated for EINTR.
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status)) return "the child did not exit";
  const int code = WEXITSTATUS(status);
  if (code == 0) return "";
  if (code <= static_cast<int>(std::size(answers))) return answers[code - 1];
  return code == 99 ? "another text" : "no file size limit";
}

std::vector<std::string> stages_in(const fs::path& folder) {
  std::vector<std::string> out;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().starts_with(".quillmere-update-")) out.push_back(entry.path().filename());
  return out;
}

bool unprivileged(const fs::path& tree, const std::function<void()>& body) {
  constexpr uid_t nobody = 65534;
  if (::geteuid() == 0) {
    // lchown changes a symbolic link itself and not its target, so files outside the tree keep
    // their owner.
    for (const auto& entry : fs::recursive_directory_iterator(tree)) ::lchown(entry.path().c_str(), nobody, nobody);
    ::lchown(tree.c_str(), nobody, nobody);
  }
  pid_t child = ::fork();
  if (child == 0) {
    // The group is dropped first: once setuid has given up root, setgid would be refused. Status 3
    // makes the caller see false instead of running body with root's powers.
    if (::geteuid() == 0 && (::setgid(nobody) != 0 || ::setuid(nobody) != 0)) ::_exit(3);
    // A body reports failure by ending the child itself with a status other than 0; returning
    // normally counts as success.
    body();
    ::_exit(0);
  }
  int status = 0;
  return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace bundle_test
