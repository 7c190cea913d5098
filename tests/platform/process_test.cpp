#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/os/process.hpp"
#include "quillmere/wire/wire.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

const std::string kProbe = FOUNDATION_PROBE;
const std::string kTicket = "0123456789abcdef0123456789ABCDEF0123456789abcdef0123456789ABCDEF";

class Process : public testing::Test {
 protected:
  static void SetUpTestSuite() { os::ignore_sigpipe(); }  // as the launcher does at start-up
  static std::string read(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  TempDir temp_{"process"};
  const fs::path dir_ = temp_.path();
};

TEST_F(Process, RunReportsExitStatusAndPassesArgumentsVerbatim) {
  struct Case {
    std::string program;
    std::vector<std::string> args;
    int status;
  };
  const Case cases[] = {
      {"/bin/true", {}, 0},
      {"true", {}, 0},  // a bare name is looked up in PATH
      {"/bin/sh", {"-c", "exit 3"}, 3},
      {"/bin/sh", {"-c", "kill -TERM $$"}, 128 + 15},
      // No shell in between: the argument arrives as one word, quotes and semicolon included.
      {"/bin/sh", {"-c", "test \"$1\" = 'a b;\"c\" $HOME' && test $# = 1", "sh", "a b;\"c\" $HOME"}, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(os::run(c.program, c.args), c.status) << c.program << " " << c.args.size();
}

TEST_F(Process, MissingOrNonExecutableProgramDoesNotStart) {
  std::ofstream(dir_ / "plain") << "#!/bin/sh\n";
  for (const std::string& program : {(dir_ / "absent").string(), (dir_ / "plain").string(), std::string("no-such-program-here")}) {
    EXPECT_FALSE(os::run(program, {})) << program;
    EXPECT_FALSE(os::start(program, {})) << program;
    EXPECT_FALSE(os::start_with_input(program, {})) << program;
    EXPECT_FALSE(os::run_with_output(program, {})) << program;
  }
}

TEST_F(Process, EveryChildGetsDefaultSigpipeAndOnlyStandardStreams) {
  // A descriptor opened carelessly, without close-on-exec, must still stay ours.
  int careless[2];
  ASSERT_EQ(::pipe(careless), 0);

  EXPECT_EQ(os::run(kProbe, {"sigpipe"}), 0);
  EXPECT_EQ(os::run(kProbe, {"fds"}), 0);

  auto started = os::start(kProbe, {"sigpipe"});
  ASSERT_TRUE(started);
  EXPECT_EQ(os::wait_exit(*started), 0);
  started = os::start(kProbe, {"fds"});
  ASSERT_TRUE(started);
  EXPECT_EQ(os::wait_exit(*started), 0);

  for (const char* mode : {"sigpipe", "fds"}) {
    auto piped = os::start_with_input(kProbe, {mode});
    ASSERT_TRUE(piped);
    piped->input.reset();
    EXPECT_EQ(os::wait_exit(piped->pid), 0) << mode;

    auto captured = os::run_with_output(kProbe, {mode});
    ASSERT_TRUE(captured);
    EXPECT_EQ(captured->status, 0) << mode;
  }
  ::close(careless[0]);
  ::close(careless[1]);
}

TEST_F(Process, PipedChildReadsOneTicketThenEndOfInput) {
  auto child = os::start_with_input(kProbe, {"echo", (dir_ / "out").string()});
  ASSERT_TRUE(child);
  ASSERT_TRUE(quillmere::wire::send(child->input.get(), {"Merlin_7", kTicket}));
  child->input.reset();
  EXPECT_EQ(os::wait_exit(child->pid), 0);
  EXPECT_EQ(read(dir_ / "out"), "Merlin_7 " + kTicket);
}

TEST_F(Process, WriteToAChildThatHasGoneFails) {
  auto child = os::start_with_input("/bin/true", {});
  ASSERT_TRUE(child);
  EXPECT_EQ(os::wait_exit(child->pid), 0);
  auto sent = quillmere::wire::send(child->input.get(), {"Merlin", kTicket});
  ASSERT_FALSE(sent) << "the launcher must not hold a reading end of its own";
  EXPECT_EQ(sent.error().code, EPIPE);
}

TEST_F(Process, PipedChildSeesEndOfInputWhileASecondChildRuns) {
  // The second child starts while the first one's pipe is open; if it inherited the writing end
  // the first would wait for its input forever.
  auto first = os::start_with_input(kProbe, {"exe", (dir_ / "first").string()});
  ASSERT_TRUE(first);
  auto second = os::start_with_input("/bin/sleep", {"5"});
  ASSERT_TRUE(second);
  first->input.reset();
  EXPECT_EQ(os::wait_exit(first->pid), 0);
  EXPECT_EQ(read(dir_ / "first"), fs::canonical(kProbe).string());
  kill(second->pid, SIGKILL);
  os::wait_exit(second->pid);
}

TEST_F(Process, ExecutablePathNamesTheFileStartedEvenAfterItWasReplaced) {
  auto self = os::executable_path();
  ASSERT_TRUE(self);
  EXPECT_EQ(self->filename(), "foundation_tests");

  fs::path copy = dir_ / "probe copy";
  fs::copy_file(kProbe, copy);
  fs::permissions(copy, fs::perms::owner_all);
  auto child = os::start_with_input(copy.string(), {"exe", (dir_ / "out").string()});
  ASSERT_TRUE(child);
  fs::remove(copy);  // as a launcher upgrade renames a new file over the running one
  child->input.reset();
  EXPECT_EQ(os::wait_exit(child->pid), 0);
  EXPECT_EQ(read(dir_ / "out"), copy.string());
}

TEST_F(Process, RunWithOutputKeepsStandardOutputOnlyAndTheExitStatus) {
  auto run = os::run_with_output("/bin/sh", {"-c", "printf 'value\\n'; echo warning >&2; printf 'more'; exit 4"});
  ASSERT_TRUE(run);
  EXPECT_EQ(run->status, 4);
  EXPECT_EQ(run->output, "value\nmore");
  // Standard error is not ours either: a tool's warnings stay out of the launcher's streams.
  run = os::run_with_output("/bin/sh", {"-c", "test \"$(readlink /proc/$$/fd/2)\" = /dev/null"});
  ASSERT_TRUE(run);
  EXPECT_EQ(run->status, 0);

  // More than a pipe holds, so the reading must go on while the child writes.
  run = os::run_with_output("/bin/sh", {"-c", "head -c 300000 /dev/zero"});
  ASSERT_TRUE(run);
  EXPECT_EQ(run->status, 0);
  EXPECT_EQ(run->output, std::string(300000, '\0'));
}

TEST_F(Process, WaitForAStrangerFails) { EXPECT_FALSE(os::wait_exit(1)); }

}  // namespace
