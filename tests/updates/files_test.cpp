/*
 * Tests how updates reach the disk: temporary names, atomic replacement, sweeps of leftovers, the
 * install lock, the folders under HOME, and the intake that checks a download's size and digest.
 * Tests on the Folder fixture work in a temporary folder of their own, and several count its
 * entries to show that no stray file stayed behind. The program supplies its own fsync and rename,
 * which note calls while `recording` is set and then pass them to the real ones. The intake tests
 * feed a body through take chunk by chunk and then call finish, which yields the bytes or an
 * error, while progress events arrive on a channel.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <optional>
#include <thread>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/crypto.hpp"
#include "support/temp_dir.hpp"
#include "texts.hpp"
#include "updates/artifact.hpp"
#include "updates/atomic_write.hpp"
#include "updates/download.hpp"
#include "jobs/job.hpp"
#include "updates/install_lock.hpp"
#include "updates/leftovers.hpp"
#include "updates/bundles/paths.hpp"

// The order of the file system calls atomic_write makes, seen by wrapping fsync and rename.
namespace {
// Set only around the one call under test, so file work elsewhere in the program leaves no entries
// in `calls`.
bool recording = false;
std::vector<std::string> calls;
}  // namespace

// Defined with C linkage so that calls bound to this symbol land here instead of in the C library;
// the flush itself is still carried out.
extern "C" int fsync(int fd) {
  using Fn = int (*)(int);
  // RTLD_NEXT looks past this program for the next definition; a plain lookup would find this very
  // function and recurse.
  static Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "fsync"));
  struct stat st {};
  // The descriptor's type tells the flush of a folder from that of a file. If fstat fails, the
  // call is noted as a plain fsync.
  if (recording) calls.push_back(::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) ? "fsync folder" : "fsync");
  return real(fd);
}

extern "C" int rename(const char* from, const char* to) {
  using Fn = int (*)(const char*, const char*);
  static Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "rename"));
  // Noted before the real call, so a rename that fails is listed too.
  if (recording) calls.push_back("rename");
  return real(from, to);
}

namespace {

namespace fs = std::filesystem;

// The whole file as bytes; a file that can't be opened reads as an empty string.
std::string file_text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class Folder : public testing::Test {
 protected:
  TempDir temp{"files"};
  // Initialised from `temp`, so it has to stay declared after it.
  const fs::path dir = temp.path();
};

std::string pid() { return std::to_string(::getpid()); }

TEST(TempPath, ExtensionReplacedByProcessTagAndPart) {
  // The process id and a part of this process's own, so that a later process with the same id
  // (a fresh pid namespace starts at the same one every time) picks other names.
  const std::string tag = updates::process_tag();
  // Nine more characters than the process id: a dash and eight hex digits. For process 4711 that
  // makes 13.
  ASSERT_EQ(tag.size(), pid().size() + 9) << tag;
  EXPECT_EQ(tag.substr(0, pid().size() + 1), pid() + "-");
  EXPECT_EQ(tag.find_first_not_of("0123456789abcdef", pid().size() + 1), std::string::npos) << tag;
  // The tag stays the same for the life of the process; only another process gets a different one.
  EXPECT_EQ(updates::process_tag(), tag);

  const std::string digest(64, 'c');
  // The digest has no extension, so tag and part are appended to it. In the next two names only
  // the last extension gives way: "a.b.zip" keeps "a.b".
  EXPECT_EQ(updates::temp_path("/r/" + digest), fs::path("/r/" + digest + "." + tag + ".part"));
  EXPECT_EQ(updates::temp_path("/r/42.json"), fs::path("/r/42." + tag + ".part"));
  EXPECT_EQ(updates::temp_path("/r/a.b.zip"), fs::path("/r/a.b." + tag + ".part"));
}

// Only the staging folders and temporary files of install steps, of this launcher's naming or an
// earlier one's, are cleared from a folder; whatever else is there stays.
TEST_F(Folder, LeftoversAreStagesAndTemporariesOnly) {
  const std::string digest(64, 'c');
  const std::vector<std::string> stages = {".quillmere-update-4711", ".quillmere-update-2-0badf00d",
                                           ".quillmere-update-" + updates::process_tag()};
  const std::vector<std::string> temporaries = {"42.4711.part", digest + ".2-0badf00d.part",
                                                fs::path(updates::temp_path(dir / "7.json")).filename()};
  // Near misses, each lacking one thing: "notes.part" has no tag, ".4711.part" nothing before the
  // tag, "42.x1.part" no process id, and the last stage name ends in letters that aren't hex
  // digits.
  const std::vector<std::string> others = {"42.json", digest, "Quillmere.app", "notes.part", ".4711.part",
                                           "42.x1.part", ".quillmere-update-", ".quillmere-update-4711-zz"};
  // Stages get nested folders, so clearing them has to be recursive.
  for (const auto& name : stages) fs::create_directories(dir / name / "Quillmere.app/Contents");
  for (const auto& name : temporaries) std::ofstream(dir / name) << "half";
  for (const auto& name : others) std::ofstream(dir / name) << "mine";
  fs::create_directories(dir / "resume");
  std::ofstream(dir / "resume/piece.4711.part") << "mine";  // nothing in subfolders
  fs::create_directories(dir / "12.4711.part");              // a folder is no temporary file
  fs::create_symlink(dir / "42.json", dir / "13.4711.part");  // nor is a link

  // The two sweeps are checked one at a time: this one may take only temporary files, and the
  // stages must still be there until the second.
  updates::remove_stale_temporaries(dir);
  for (const auto& name : temporaries) EXPECT_FALSE(fs::exists(dir / name)) << name;
  for (const auto& name : stages) EXPECT_TRUE(fs::exists(dir / name)) << name;
  updates::remove_stale_stages(dir);
  for (const auto& name : stages) EXPECT_FALSE(fs::exists(dir / name)) << name;
  for (const auto& name : others) EXPECT_TRUE(fs::exists(dir / name)) << name;
  EXPECT_TRUE(fs::exists(dir / "resume/piece.4711.part"));
  EXPECT_TRUE(fs::is_directory(dir / "12.4711.part"));
  EXPECT_TRUE(fs::is_symlink(dir / "13.4711.part"));
  // The link pointed at this file, so its content also shows that no sweep reached through the
  // link.
  EXPECT_EQ(file_text(dir / "42.json"), "mine");
}

TEST_F(Folder, AtomicWriteReplacesTheFileAndLeavesNoTemp) {
  auto target = dir / "42.json";
  ASSERT_TRUE(updates::atomic_write(target, std::string_view("old"), false).has_value());
  ASSERT_TRUE(updates::atomic_write(target, std::string_view("new content"), false).has_value());
  EXPECT_EQ(file_text(target), "new content");
  EXPECT_FALSE(fs::exists(updates::temp_path(target)));
  // Counting the entries catches a temporary under any name, not just the one temp_path gives.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

// The order is what makes the write survive a crash: the content is on disk before the name points
// to it, and flushing the folder afterwards makes the rename itself last.
TEST_F(Folder, FlushesToDiskBeforeRenamingAndTheFolderAfter) {
  calls.clear();
  recording = true;
  auto written = updates::atomic_write(dir / "x", std::string_view("bytes"), true);
  recording = false;
  ASSERT_TRUE(written.has_value());
  EXPECT_EQ(calls, (std::vector<std::string>{"fsync", "rename", "fsync folder"}));
}

// An executable gets 0700 even under a umask of 0777, which would strip every bit from a mode
// given only at creation. Other files follow the umask: 0666 under 0022 becomes 0644.
TEST_F(Folder, ModeIsExactly0700WhenExecutableWhateverTheUmask) {
  for (mode_t mask : {0000, 0022, 0077, 0777}) {
    mode_t before = ::umask(mask);
    // The mask is printed in decimal, so 0022 gives "exe18"; the names only need to differ from
    // round to round.
    auto exe = dir / ("exe" + std::to_string(mask));
    auto plain = dir / ("plain" + std::to_string(mask) + ".json");
    // The results are kept and asserted only after the old umask is back, since a failed ASSERT
    // returns at once and would leave the mask set for later tests.
    bool ok = updates::atomic_write(exe, std::string_view("#!"), true).has_value() &&
              updates::atomic_write(plain, std::string_view("{}"), false).has_value();
    ::umask(before);
    ASSERT_TRUE(ok) << mask;
    struct stat st {};
    ASSERT_EQ(::stat(exe.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u) << "umask " << mask;
    ASSERT_EQ(::stat(plain.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0666u & ~mask) << "umask " << mask;
  }
}

// A killed run's temporary, even one of this very process's tag, blocks no later write: each
// write takes a name of its own. The leftover stays for the sweep of the folder's owner.
TEST_F(Folder, LeftOverTempBlocksNoWrite) {
  auto target = dir / "7.json";
  std::ofstream(target) << "final";
  std::ofstream(updates::temp_path(target)) << "left over";
  for (const char* text : {"new", "newer"}) {
    ASSERT_TRUE(updates::atomic_write(target, std::string_view(text), false).has_value()) << text;
    EXPECT_EQ(file_text(target), text);
  }
  EXPECT_EQ(file_text(updates::temp_path(target)), "left over");
  // Two entries: the target and the planted leftover. Both writes cleaned up their own
  // temporaries.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
}

// Only the leftovers of processes that have ended go in a sweep without the folder's lock.
TEST_F(Folder, SweepWithoutTheLockSparesRunningWriters) {
  // A child that ends at once supplies the id of a process that is really gone. It leaves through
  // _exit, so it runs no exit handlers and flushes none of the parent's buffered output.
  pid_t ended = ::fork();
  if (ended == 0) ::_exit(0);
  ASSERT_GT(ended, 0);
  // Until it is waited for, an ended child remains as a zombie and its id still counts as
  // existing.
  ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
  const std::string dead = "7." + std::to_string(ended) + "-0badf00d.part";
  const std::string alive = fs::path(updates::temp_path(dir / "7.json")).filename();
  std::ofstream(dir / dead) << "half";
  std::ofstream(dir / alive) << "being written";
  // The mode decides by the process id in the name: the ended child's file goes, and the one
  // tagged with this running process stays.
  os::remove_temporaries(dir, os::Leftovers::of_ended_processes);
  EXPECT_FALSE(fs::exists(dir / dead));
  EXPECT_TRUE(fs::exists(dir / alive));
}

TEST_F(Folder, FailureAfterCreateRemovesTheTemp) {
  // Renaming a file over a non-empty directory fails after the temp was written.
  auto target = dir / "busy";
  fs::create_directories(target / "inside");
  auto written = updates::atomic_write(target, std::string_view("data"), true);
  ASSERT_FALSE(written.has_value());
  // The one entry is the target folder itself.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
  EXPECT_TRUE(fs::is_directory(target / "inside"));
}

TEST_F(Folder, PendingFileReplacesTheFileOnlyWhenCommitted) {
  auto target = dir / "42.json";
  std::ofstream(target) << "old";
  auto bytes = [](std::string_view s) { return crypto::bytes_of(s); };
  {
    // Goes out of scope without a commit, which has to remove the temporary and leave the target
    // as it was.
    auto abandoned = updates::PendingFile::create(target);
    ASSERT_TRUE(abandoned.has_value());
    ASSERT_TRUE(abandoned->write(bytes("half")));
    // The temporary sits beside its target, so the rename stays within one file system, and its
    // name is one the sweeps recognise should the process be killed.
    EXPECT_EQ(abandoned->temp().parent_path(), dir);
    EXPECT_TRUE(os::is_temp_name(abandoned->temp().filename().string()));
    // The bytes can be read before any commit, so write doesn't hold them back in a buffer of the
    // process.
    EXPECT_EQ(file_text(abandoned->temp()), "half");
  }
  EXPECT_EQ(file_text(target), "old");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);

  auto pending = updates::PendingFile::create(target);
  ASSERT_TRUE(pending.has_value());
  auto moved = std::move(*pending);  // the moved-from value must not remove the temp
  ASSERT_TRUE(moved.write(bytes("new ")));
  ASSERT_TRUE(moved.write(bytes("content")));
  ASSERT_TRUE(moved.commit(false).has_value());
  EXPECT_EQ(file_text(target), "new content");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

// An artifact is stored under its digest as the file name. To be intact, a file has to exist, have
// the stated size and hash to the stated lower-case digest; a link to such a file passes as well.
TEST_F(Folder, IntactComparesSizeAndLowerCaseDigest) {
  const std::string content(200'000, 'q');
  updates::Artifact artifact{crypto::sha256_hex(content), content.size()};
  auto file = updates::artifact_path(artifact, dir);
  EXPECT_EQ(file, dir / artifact.sha256);
  EXPECT_FALSE(updates::intact(artifact, file));  // missing
  std::ofstream(file, std::ios::binary) << content;
  EXPECT_TRUE(updates::intact(artifact, file));
  fs::create_symlink(file, dir / "link");
  EXPECT_TRUE(updates::intact(artifact, dir / "link"));

  std::string changed = content;
  // One byte differs and the size is the same, so only the digest can tell.
  changed[123'456] = 'r';
  std::ofstream(dir / "changed", std::ios::binary) << changed;
  EXPECT_FALSE(updates::intact(artifact, dir / "changed"));
  std::ofstream(dir / "short", std::ios::binary) << content.substr(1);
  EXPECT_FALSE(updates::intact(artifact, dir / "short"));

  // The same digest value in capitals is refused: the text is compared as it stands.
  updates::Artifact upper = artifact;
  for (char& c : upper.sha256) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  ASSERT_NE(upper.sha256, artifact.sha256);
  EXPECT_FALSE(updates::intact(upper, file));
}

// Both folders under HOME; an unset or empty HOME gives neither (an empty one would put them
// under the working folder).
// A folder whose lock cannot be taken (flock failing as on a network home whose server keeps
// no locks; here a seccomp filter of the test's thread makes it so) is refused with the caller's
// sentence, rather than installed into without exclusion.
TEST_F(Folder, AFailingLockIsRefusedNotIgnored) {
  // Stays empty if the filter could not be installed, which tells that case apart from a lock that
  // was refused.
  std::optional<Result<updates::InstallLock>> taken;
  // A seccomp filter can't be taken off again and holds for the thread that installs it, so a
  // short-lived thread carries it and the rest of the program keeps a working flock.
  std::thread([&] {
    // Loads the number of the system call and compares it with flock. On a match the jump of 0
    // falls through to the ENOLCK return; otherwise the jump of 1 skips that line and the call is
    // allowed.
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_flock, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOLCK),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
    // Without no_new_privs the kernel refuses a filter from an unprivileged process.
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
      return;
    taken = updates::InstallLock::take(dir, texts::check_permissions);
  }).join();
  ASSERT_TRUE(taken.has_value()) << "no seccomp filter for the test's thread";
  ASSERT_FALSE(*taken);
  EXPECT_STREQ(taken->error(), texts::check_permissions);
  // Where locks work, the same folder is taken.
  EXPECT_TRUE(updates::InstallLock::take(dir, texts::check_permissions));
}

TEST(Root, FromHomeAndNoneWithoutOrWithAnEmptyHome) {
  const char* saved = std::getenv("HOME");
  // Copied, because the pointer from getenv may no longer hold once HOME is changed.
  const std::string kept = saved ? saved : "";
  struct Case {
    const char* home;  // nullptr: unset
    bool found;
  };
  for (const Case c : {Case{"/Users/wren", true}, Case{nullptr, false}, Case{"", false}}) {
    SCOPED_TRACE(c.home ? std::string("HOME=\"") + c.home + "\"" : "HOME unset");
    if (c.home)
      ::setenv("HOME", c.home, 1);
    else
      ::unsetenv("HOME");
    // Both are asked again in each round, so neither may keep an answer from an earlier HOME.
    const auto root = updates::root();
    const auto applications = updates::macos::user_applications();
    if (c.found) {
      EXPECT_EQ(applications, fs::path("/Users/wren/Applications"));
      ASSERT_TRUE(root.has_value());
      EXPECT_EQ(*root, fs::path("/Users/wren/Library/Application Support/Quillmere/installed/macos-arm64"));
    } else {
      EXPECT_FALSE(applications.has_value());
      ASSERT_FALSE(root.has_value());
      EXPECT_STREQ(root.error(), texts::check_permissions);
    }
  }
  // A HOME that was unset is unset again rather than left empty, as the two are different states.
  if (saved)
    ::setenv("HOME", kept.c_str(), 1);
  else
    ::unsetenv("HOME");
}

// Receiving side of a download, chunk by chunk.
std::vector<float> fractions(channel::Receiver<updates::Event>& rx, const char* label) {
  // Drains what is queued without waiting and stops at the first result that isn't an event.
  // Anything other than a Progress event fails the test, but the draining goes on.
  std::vector<float> out;
  while (true) {
    auto got = rx.try_recv();
    auto* event = std::get_if<updates::Event>(&got);
    if (!event) break;
    auto* progress = std::get_if<updates::Progress>(event);
    if (!progress) {
      ADD_FAILURE() << "not a Progress event";
      continue;
    }
    EXPECT_STREQ(progress->label, label);
    out.push_back(progress->fraction);
  }
  return out;
}

// The size of the chunks fed in, and the fractions that should be reported for a body of 200,000
// bytes.
struct ChunkCase {
  std::size_t chunk;
  std::vector<float> expected;
};

class Intake : public testing::TestWithParam<ChunkCase> {};

TEST_P(Intake, ProgressAboutEvery64KiBAndAtTheEnd) {
  std::vector<std::uint8_t> content(200'000);
  // A pattern that repeats only after 256 bytes, so dropped or shifted bytes show in the
  // comparison.
  for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<std::uint8_t>(i * 7);
  updates::Artifact artifact{crypto::sha256_hex(content), content.size()};
  auto [tx, rx] = channel::make<updates::Event>();
  updates::ArtifactIntake intake(artifact, tx, "Updating launcher");
  for (std::size_t at = 0; at < content.size(); at += GetParam().chunk) {
    // The last chunk is shorter when the size doesn't divide evenly.
    std::size_t n = std::min(GetParam().chunk, content.size() - at);
    ASSERT_TRUE(intake.take({content.data() + at, n}).has_value());
  }
  auto bytes = intake.finish();
  ASSERT_TRUE(bytes.has_value());
  EXPECT_EQ(*bytes, content);
  auto got = fractions(rx, "Updating launcher");
  ASSERT_EQ(got.size(), GetParam().expected.size());
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], GetParam().expected[i], 5e-7) << i;
  // The last fraction has to be exactly 1, not merely close to it.
  EXPECT_EQ(got.back(), 1.0f);
}

// The 64 KiB count from the last report, not from fixed marks. With chunks of 1,000 the first
// report comes after 66 of them, 66,000 / 200,000 = 0.33, then at 132,000 and 198,000, and the end
// adds 1. Fixed marks would give 197,000 for the third. A single chunk of the whole body reports
// once.
INSTANTIATE_TEST_SUITE_P(Chunks, Intake,
                         testing::Values(ChunkCase{65'536, {0.32768f, 0.65536f, 0.98304f, 1.0f}},
                                         ChunkCase{16'384, {0.32768f, 0.65536f, 0.98304f, 1.0f}},
                                         ChunkCase{1'000, {0.33f, 0.66f, 0.99f, 1.0f}},
                                         ChunkCase{200'000, {1.0f}}),
                         [](const auto& info) { return "chunk_" + std::to_string(info.param.chunk); });

TEST(IntakeFaults, SizeAndDigestAreEnforced) {
  const std::string content(1000, 'z');
  // A view, not a copy: made from a temporary string, it is valid only until the end of the
  // statement that calls take.
  auto bytes = [](const std::string& s) {
    return std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
  };
  auto [tx, rx] = channel::make<updates::Event>();
  const updates::Artifact right{crypto::sha256_hex(content), content.size()};

  {  // one byte too many fails as it arrives
    updates::ArtifactIntake intake(right, tx, "l");
    ASSERT_TRUE(intake.take(bytes(content)).has_value());
    auto extra = intake.take(bytes("!"));
    ASSERT_FALSE(extra.has_value());
    EXPECT_STREQ(extra.error(), texts::verification_failed);
  }
  {  // one byte short fails at the end
    updates::ArtifactIntake intake(right, tx, "l");
    ASSERT_TRUE(intake.take(bytes(content.substr(1))).has_value());
    auto done = intake.finish();
    ASSERT_FALSE(done.has_value());
    EXPECT_STREQ(done.error(), texts::verification_failed);
  }
  std::string upper = right.sha256;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Both have the right size, so every take succeeds and only the digest check in finish can
  // refuse them: the right digest in capitals, and the digest of other content.
  const updates::Artifact wrong_digests[] = {{upper, content.size()}, {crypto::sha256_hex(std::string_view("x")), content.size()}};
  for (const auto& wrong : wrong_digests) {
    updates::ArtifactIntake intake(wrong, tx, "l");
    ASSERT_TRUE(intake.take(bytes(content)).has_value());
    auto done = intake.finish();
    ASSERT_FALSE(done.has_value());
    EXPECT_STREQ(done.error(), texts::verification_failed);
  }
}

// Several MiB, so the digest is computed on the hashing thread while chunks still arrive.
TEST(IntakeFaults, LargeBodiesAreHashedAndCopiedExactly) {
  // 3,158,073 bytes, not a whole number of MiB, so a partial piece is left over at the end.
  std::vector<std::uint8_t> content(3 * (1 << 20) + 12'345);
  for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<std::uint8_t>((i * 131) >> 3);
  const updates::Artifact artifact{crypto::sha256_hex(content), content.size()};
  const TempDir temp("intake");
  const fs::path& dir = temp.path();
  auto [tx, rx] = channel::make<updates::Event>();
  // From many small chunks to one of 4 MiB, which is larger than the body and so delivers it in a
  // single take.
  for (std::size_t chunk : {1'000u, 65'536u, 777'777u, 4u << 20}) {
    auto changed = content;
    // The chunk size also shifts the flipped bit: 1,000 puts it at the start of the second MiB,
    // 65,536 puts it 536 bytes further.
    changed[(1 << 20) + chunk % 1000] ^= 0x40;  // past the first MiB handed to the hashing thread
    for (const auto* body : {&content, &changed}) {
      auto copy = updates::PendingFile::create(dir / "copy");
      ASSERT_TRUE(copy.has_value());
      // The intake writes to the pending file as it goes, so the file has to outlive it.
      updates::ArtifactIntake intake(artifact, tx, "l", &*copy);
      for (std::size_t at = 0; at < body->size(); at += chunk)
        ASSERT_TRUE(intake.take({body->data() + at, std::min(chunk, body->size() - at)}).has_value());
      auto done = intake.finish();
      // The changed body has the right size and passes every take; finish refuses it. Its copy is
      // never committed, so the temporary is dropped at the end of the round.
      if (body == &changed) {
        EXPECT_STREQ(done.error(), texts::verification_failed) << chunk;
        continue;
      }
      ASSERT_TRUE(done.has_value()) << chunk;
      EXPECT_TRUE(*done == content) << chunk;
      // Trouble with the copy is reported here, apart from the result of finish, so both are
      // checked before the commit.
      EXPECT_FALSE(intake.copy_error());
      ASSERT_TRUE(copy->commit(false).has_value());
      EXPECT_TRUE(updates::intact(artifact, dir / "copy")) << chunk;
    }
  }
}

TEST(IntakeFaults, ClosedWindowDoesNotStopTheDownload) {
  const std::string content(70'000, 'w');
  updates::Artifact artifact{crypto::sha256_hex(content), content.size()};
  // The receiver is moved into a block that ends at once, so nobody listens any more. 70,000 bytes
  // is past the 64 KiB mark, so a progress report does fall due, and failing to deliver it must
  // not fail the download.
  auto [tx, rx] = channel::make<updates::Event>();
  { auto gone = std::move(rx); }
  updates::ArtifactIntake intake(artifact, tx, "l");
  ASSERT_TRUE(intake.take({reinterpret_cast<const std::uint8_t*>(content.data()), content.size()}).has_value());
  EXPECT_TRUE(intake.finish().has_value());
}

}  // namespace
