// One install at a time in a player's install root: a second launcher's job waits for the first
// to end, and what runs that ended mid-install left there (staging folders, temporary files, a
// read-only folder from an archive) is cleared instead of blocking every later run.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <future>
#include <thread>

#include "job_fixture.hpp"
#include "platform/os/fd.hpp"

namespace jobs_test {
namespace {

using namespace std::chrono_literals;

// A lock request on `folder` is blocked, as /proc/locks lists it ("->", then device:inode).
bool someone_waits_for(const fs::path& folder) {
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) return false;
  const std::string inode = ":" + std::to_string(st.st_ino) + " ";
  std::ifstream locks("/proc/locks");
  for (std::string line; std::getline(locks, line);)
    if (line.find("->") != std::string::npos && line.find(inode) != std::string::npos) return true;
  return false;
}

std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(JobTest, WhatEndedRunsLeftInTheRootIsClearedInsteadOfBlockingTheInstall) {
  const fs::path root = home.root();
  const std::string pid = std::to_string(::getpid());
  // A launcher that had this process id (as in a fresh pid namespace, every time) was killed
  // while it installed: its stage, holding read-only folders from the archive, and the
  // temporary file of its manifest cache.
  const fs::path stage = root / (".quillmere-update-" + pid);
  fs::create_directories(stage / "Quillmere.app/Contents");
  write_text(stage / "Quillmere.app/Contents/Info.plist", "half");
  ::chmod((stage / "Quillmere.app/Contents").c_str(), 0555);
  ::chmod((stage / "Quillmere.app").c_str(), 0555);
  write_text(root / ("3." + pid + ".part"), "half");
  fs::create_directories(root / ".quillmere-update-2-0badf00d");
  // Not the install's own: stays.
  write_text(root / "resume" / ("piece." + pid + ".part"), "kept");

  auto events = job(resume(), settings);
  ASSERT_NE(ready_of(events), nullptr) << trace(events).back();
  // .quillmere-index: the installed release's bundle index, kept for the next delta update.
  EXPECT_EQ(names_in(root), (std::vector<std::string>{".quillmere-index", "3.json", "Quillmere.app", "resume"}));
  EXPECT_EQ(read_text(root / "resume" / ("piece." + pid + ".part")), "kept");
}

TEST_F(JobTest, ASecondLauncherWaitsUntilTheFirstHasInstalled) {
  const fs::path root = home.root();
  fs::create_directories(root);
  // The first launcher's job holds the root while it installs.
  os::Fd first(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  ASSERT_TRUE(first);
  ASSERT_EQ(::flock(first.get(), LOCK_EX), 0);

  auto second = std::async(std::launch::async, [&] { return job(resume(), settings); });
  ASSERT_TRUE(wait_until([&] { return someone_waits_for(root); }, 30s)) << "the second job did not wait";
  EXPECT_EQ(second.wait_for(0s), std::future_status::timeout);
  EXPECT_EQ(names_in(root), std::vector<std::string>{}) << "the second job wrote while the first held the root";

  first.reset();
  auto events = second.get();
  EXPECT_NE(ready_of(events), nullptr) << trace(events).back();
}

}  // namespace
}  // namespace jobs_test
