// The development build's browser command on a machine without a browser: as root (as the
// README's run command may be started), as root through sudo and as a user without rights, it
// prints the sign-in address and ends with 0, so that the launcher waits for the callback
// instead of saying that it could not open a browser. With a browser, as root it runs chromium
// without the sandbox in a private profile that is gone afterwards, and through sudo the desktop
// user's browser as that user with their display and none of root's environment.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/settings.hpp"
#include "support/files.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;

const std::string url =
    "https://127.0.0.1:47810/login?port=49152&state=" + std::string(64, 'a') +
    "&code_challenge=abcdefghijklmnopqrstuvwxyz-_ABCDEFGHIJKLMNOP";

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool has_line(const std::string& text, const std::string& wanted) {
  for (std::string line : lines_of(text)) {
    line.erase(0, line.find_first_not_of(' '));
    if (line == wanted) return true;
  }
  return false;
}

struct Ran {
  int status = -1;
  std::string output;  // standard output and error
};

// A machine whose programs are this one's without any browser or URL opener, a private
// TMPDIR, and a folder for stand-in browsers in front of them.
class NoBrowserMachine : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "the cases run as root (and as nobody through runuser)";
    std::string pattern = (fs::temp_directory_path() / "dev-browser-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    for (const char* folder : {"bin", "fake", "tmp", "home", "record"}) fs::create_directory(root_ / folder);
    // Readable by nobody, who runs the command in some cases; nobody may write its records.
    for (const fs::path& p : {root_, root_ / "bin", root_ / "fake"}) fs::permissions(p, fs::perms(0755));
    fs::permissions(root_ / "record", fs::perms(0777));
    const std::regex browser("chrom|firefox|iceweasel|browser|xdg-open|lynx|w3m|links|epiphany|konqueror|"
                             "^gio$|kde-open|kfmclient|exo-open|gvfs-open");
    for (const char* dir : {"/usr/local/bin", "/usr/bin", "/bin", "/usr/sbin", "/sbin"}) {
      std::error_code missing;
      for (const auto& entry : fs::directory_iterator(dir, missing)) {
        const std::string name = entry.path().filename().string();
        if (std::regex_search(name, browser) || fs::exists(fs::symlink_status(root_ / "bin" / name))) continue;
        fs::create_symlink(entry.path(), root_ / "bin" / name);
      }
    }
    ASSERT_TRUE(fs::exists(root_ / "bin" / "runuser")) << "runuser is needed";
  }

  void TearDown() override {
    std::error_code ignored;
    if (!root_.empty()) fs::remove_all(root_, ignored);
  }

  // A stand-in program in front of the machine's own, readable and runnable by everyone.
  void fake(const std::string& name, const std::string& body) {
    support::write_all(root_ / "fake" / name, "#!/bin/sh\n" + body);
    fs::permissions(root_ / "fake" / name, fs::perms(0755));
  }

  std::vector<std::string> environment(const std::vector<std::string>& more) const {
    std::vector<std::string> env{"PATH=" + (root_ / "fake").string() + ":" + (root_ / "bin").string(),
                                 "HOME=" + (root_ / "home").string(), "TMPDIR=" + (root_ / "tmp").string(),
                                 "LANG=C.UTF-8", "ROOTS_OWN=only-for-root"};
    env.insert(env.end(), more.begin(), more.end());
    return env;
  }

  // Runs the development browser command with the address, as the launcher would.
  Ran open(const std::vector<std::string>& env, bool as_nobody = false, const std::string& address = url) const {
    const std::string command = build_settings().browser_command;
    std::vector<std::string> args;
    if (as_nobody) {
      args = {"runuser", "-u", "nobody", "--", "env", "-i"};
      args.insert(args.end(), env.begin(), env.end());
    }
    args.push_back(command);
    args.push_back(address);
    const std::vector<std::string> env_texts = as_nobody ? std::vector<std::string>{} : env;
    const std::string program = as_nobody ? (root_ / "bin" / "runuser").string() : command;

    std::vector<char*> argv, envp;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const auto& e : env_texts) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    const fs::path output = root_ / "output";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = -1;
    Ran ran;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0) {
      int raw = 0;
      if (::waitpid(pid, &raw, 0) == pid) ran.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    }
    posix_spawn_file_actions_destroy(&actions);
    ran.output = support::read_all(output);
    return ran;
  }

  bool tmp_is_empty() const { return fs::is_empty(root_ / "tmp"); }

  fs::path root_;
};

TEST_F(NoBrowserMachine, PrintsTheAddressAndLetsTheLauncherWait) {
  struct Case {
    const char* who;
    std::vector<std::string> env;
    bool as_nobody;
  };
  const std::vector<Case> cases{
      {"root with a display", {"DISPLAY=:97"}, false},
      {"root without a display", {}, false},
      {"root on Wayland", {"WAYLAND_DISPLAY=wayland-9"}, false},
      {"root through sudo", {"DISPLAY=:97", "SUDO_USER=nobody", "SUDO_UID=65534"}, false},
      {"a user without rights", {"DISPLAY=:97"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.who);
    const Ran ran = open(environment(c.env), c.as_nobody);
    EXPECT_EQ(ran.status, 0) << ran.output;
    EXPECT_TRUE(has_line(ran.output, url)) << "the address is not on a line of its own:\n" << ran.output;
    EXPECT_TRUE(tmp_is_empty());
  }
}

TEST_F(NoBrowserMachine, RefusesWhatIsNotAWebAddress) {
  // The address is given to a browser as an argument: nothing it could read as an option.
  fake("chromium", "echo ran >> " + (root_ / "record" / "ran").string() + "\n");
  for (const std::string bad : {"--renderer-cmd-prefix=/bin/sh", "file:///etc/shadow", "https://a b", "https://a\nb", ""})
    EXPECT_NE(open(environment({"DISPLAY=:97"}), false, bad).status, 0) << bad;
  EXPECT_FALSE(fs::exists(root_ / "record" / "ran"));
}

TEST_F(NoBrowserMachine, ChromiumAsRootGetsNoSandboxAndAFreshProfileEachTime) {
  const fs::path record = root_ / "record";
  // Records its arguments and whether its profile folder exists, private to root, while it runs.
  fake("chromium", "n=$(ls " + record.string() + " | wc -l)\n"
                   "for a in \"$@\"; do echo \"$a\"; done > " + record.string() + "/args.$n\n"
                   "for a in \"$@\"; do case \"$a\" in --user-data-dir=*) stat -c %a \"${a#*=}\" >> " +
                   record.string() + "/args.$n ;; esac; done\n"
                   "exit \"${CHROMIUM_EXIT:-0}\"\n");

  struct Case {
    const char* what;
    const char* exit;
    bool prints;
  };
  for (const Case& c : {Case{"opens", "0", false}, Case{"opens again", "0", false},
                        Case{"cannot start", "1", true}}) {
    SCOPED_TRACE(c.what);
    const Ran ran = open(environment({"DISPLAY=:97", std::string("CHROMIUM_EXIT=") + c.exit}));
    EXPECT_EQ(ran.status, 0) << ran.output;
    EXPECT_EQ(has_line(ran.output, url), c.prints) << ran.output;
    EXPECT_TRUE(tmp_is_empty()) << "the profile was left behind";
  }

  std::vector<std::string> profiles;
  for (int run = 0; run < 3; ++run) {
    const auto args = lines_of(support::read_all(record / ("args." + std::to_string(run))));
    ASSERT_GE(args.size(), 3u) << "chromium did not run";
    EXPECT_NE(std::find(args.begin(), args.end(), "--no-sandbox"), args.end());
    EXPECT_EQ(args[args.size() - 2], url) << "the address is not the last argument";
    EXPECT_EQ(args.back(), "700") << "the profile is not private while chromium runs";
    const auto profile = std::find_if(args.begin(), args.end(),
                                      [](const std::string& a) { return a.starts_with("--user-data-dir="); });
    ASSERT_NE(profile, args.end());
    const fs::path folder = profile->substr(profile->find('=') + 1);
    EXPECT_EQ(folder.parent_path(), root_ / "tmp");
    profiles.push_back(folder.string());
    // The development CA's and the server certificate's keys, base64 SHA-256 digests.
    const auto keys = std::find_if(args.begin(), args.end(), [](const std::string& a) {
      return a.starts_with("--ignore-certificate-errors-spki-list=");
    });
    ASSERT_NE(keys, args.end());
    EXPECT_TRUE(std::regex_match(keys->substr(keys->find('=') + 1), std::regex("[A-Za-z0-9+/]{43}=,[A-Za-z0-9+/]{43}=")))
        << *keys;
  }
  std::sort(profiles.begin(), profiles.end());
  EXPECT_EQ(std::unique(profiles.begin(), profiles.end()), profiles.end()) << "a profile folder was used twice";
}

TEST_F(NoBrowserMachine, ThroughSudoTheDesktopUsersBrowserRunsAsThatUser) {
  const fs::path record = root_ / "record";
  fake("xdg-open", "{ id -u; echo \"$#:$1\"; env | sort; } > " + record.string() + "/seen\n");
  const Ran ran = open(environment({"DISPLAY=:97", "SUDO_USER=nobody", "SUDO_UID=65534", "XAUTHORITY=/root/.Xauthority"}));
  EXPECT_EQ(ran.status, 0) << ran.output;
  EXPECT_FALSE(has_line(ran.output, url)) << ran.output;
  const auto seen = lines_of(support::read_all(record / "seen"));
  ASSERT_GE(seen.size(), 2u) << "the desktop user's xdg-open did not run";
  EXPECT_EQ(seen[0], "65534");
  EXPECT_EQ(seen[1], "1:" + url);
  const auto has = [&](const std::string& line) { return std::find(seen.begin(), seen.end(), line) != seen.end(); };
  EXPECT_TRUE(has("DISPLAY=:97"));
  EXPECT_TRUE(has("USER=nobody"));
  EXPECT_TRUE(has("HOME=/nonexistent"));
  for (const auto& line : seen) {
    EXPECT_FALSE(line.starts_with("ROOTS_OWN=")) << "root's environment reached the user's browser";
    EXPECT_FALSE(line.starts_with("XAUTHORITY=")) << "root's X authority file was handed to the user";
    EXPECT_FALSE(line.starts_with("SUDO_")) << line;
  }
}

}  // namespace
