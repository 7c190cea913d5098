// Game start: the child gets exactly the ticket line and then the end of its input; a child that
// cannot take it is reported and this process lives on.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "bundles.hpp"
#include "texts.hpp"
#include "updates/start.hpp"

namespace {

using namespace bundle_test;
using quillmere::wire::GameTicket;

const GameTicket player{"fennick_7", std::string(32, 'a') + std::string(32, 'F')};

// Waits up to 10 seconds for a file to have `lines` lines.
std::string await_lines(const fs::path& file, int lines) {
  for (int i = 0; i < 1000; ++i) {
    std::string text = read_text(file);
    if (std::count(text.begin(), text.end(), '\n') >= lines) return text;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return read_text(file);
}

std::string script(const fs::path& path, const std::string& body) {
  write_text(path, "#!/bin/sh\n" + body + "\n");
  ::chmod(path.c_str(), 0755);
  return path.string();
}

TEST(Start, TheChildReadsExactlyTheTicketLineAndThenTheEndOfInput) {
  TempDir dir;
  fs::path report = dir / "report";
  ASSERT_TRUE(updates::start(TICKET_PROBE, {report.string(), "--multiplayer", "--ticket-stdin"}, player));
  EXPECT_EQ(await_lines(report, 5), "fennick_7\n" + player.ticket + "\nend\n--multiplayer\n--ticket-stdin\n");
}

TEST(Start, AProgramThatCannotStartIsReported) {
  TempDir dir;
  write_text(dir / "not-executable", "#!/bin/sh\necho x\n");
  write_text(dir / "no-interpreter", "#!/nonexistent/sh\n");
  ::chmod((dir / "no-interpreter").c_str(), 0755);
  for (const fs::path& program : {dir / "missing", dir.path(), dir / "not-executable", dir / "no-interpreter", fs::path()}) {
    auto started = updates::start(program, {"--multiplayer", "--ticket-stdin"}, player);
    ASSERT_FALSE(started) << program;
    EXPECT_STREQ(started.error(), texts::could_not_start);
  }
}

// A ticket line larger than a pipe holds makes the write wait for the child, so that what the
// child does with its input decides the outcome.
GameTicket oversized() { return {std::string(1 << 20, 'u'), player.ticket}; }

TEST(Start, AChildThatClosesItsInputAtOnceKeepsRunningAndTheTransferFails) {
  TempDir dir;
  std::string program = script(dir / "closer", "exec 0<&-\necho $$ > \"$1\"\nsleep 5\necho done >> \"$1\"");
  auto started = updates::start(program, {(dir / "pid").string()}, oversized());
  ASSERT_FALSE(started);
  EXPECT_STREQ(started.error(), texts::could_not_transfer);
  pid_t pid = std::stoi(await_lines(dir / "pid", 1));
  EXPECT_EQ(::kill(pid, 0), 0) << "the child was stopped";
  ::kill(pid, SIGTERM);
}

TEST(Start, AChildThatHasEndedGivesATransferFailureAndThisProcessLivesOn) {
  TempDir dir;
  std::string program = script(dir / "quitter", "exit 0");
  auto started = updates::start(program, {}, oversized());
  ASSERT_FALSE(started);
  EXPECT_STREQ(started.error(), texts::could_not_transfer);
}

TEST(Start, ChildrenStartWithTheDefaultBrokenPipeSignal) {
  TempDir dir;
  // Takes the ticket first: a child that has already ended would turn the test into a race
  // with the write.
  std::string program = script(dir / "signals", "read -r ticket\ngrep SigIgn /proc/$$/status > \"$1\"");
  ASSERT_TRUE(updates::start(program, {(dir / "ignored").string()}, player));
  std::string line = await_lines(dir / "ignored", 1);
  ASSERT_TRUE(line.starts_with("SigIgn:")) << line;
  unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
  EXPECT_EQ(mask & (1ull << (SIGPIPE - 1)), 0u);
}

}  // namespace
