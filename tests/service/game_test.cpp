// The stand-in game: takes the ticket line from standard input, greets the player by name, notes
// the name in the report file, and never shows the ticket.
#include <gtest/gtest.h>

#include "support/service_fixture.hpp"

namespace {

// Sixty-four letters is the length that passes here; the refused inputs below shorten or lengthen
// it.
const std::string ticket(64, 'a');

// Runs the game to its end with `input` as the whole of standard input; `extra` goes after the
// fixed arguments, as the report path does below.
Finished play(const std::string& input, const std::vector<std::string>& extra = {}) {
  std::vector<std::string> args{"--multiplayer", "--ticket-stdin", "--close-after", "0.3"};
  args.insert(args.end(), extra.begin(), extra.end());
  return run_program(QUILLMERE_GAME_BIN, args, input);
}

TEST(StandInGame, GreetsThePlayerOfTheTicketLine) {
  TempDir dir;
  std::string report = (dir / "report.txt").string();
  // The report starts with a line of its own, so the last check tells appending from overwriting.
  write_text(report, "earlier\n");
  Finished run = play("{\"ticket\":\"" + ticket + "\",\"username\":\"merlin\"}\n", {"--report", report});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(run.output.starts_with("Welcome, merlin\n")) << run.output;
  EXPECT_EQ(run.output.find(ticket), std::string::npos);
  EXPECT_EQ(read_text(report), "earlier\nmerlin\n");
}

TEST(StandInGame, RefusesAMissingOrBadTicket) {
  // Apart from the empty input, each breaks one thing: no line feed, a hyphen in the name, a
  // ticket of 63 letters, a ticket of 1100.
  const std::string inputs[] = {
      "",
      "{\"username\":\"merlin\",\"ticket\":\"" + ticket + "\"}",  // no line feed
      "{\"username\":\"mer-lin\",\"ticket\":\"" + ticket + "\"}\n",
      "{\"username\":\"merlin\",\"ticket\":\"" + ticket.substr(1) + "\"}\n",
      "{\"username\":\"merlin\",\"ticket\":\"" + std::string(1100, 'a') + "\"}\n",
  };
  for (const auto& input : inputs) {
    SCOPED_TRACE(input.substr(0, 40));
    Finished run = play(input);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output.find("Welcome"), std::string::npos);
    EXPECT_EQ(run.output.find(ticket), std::string::npos);
  }
  // Wrong arguments end with 2 and a bad ticket line with 1, so the two failures can be told
  // apart.
  EXPECT_EQ(run_program(QUILLMERE_GAME_BIN, {"--ticket-stdin"}, "").status, 2) << "the launcher's arguments are required";
}

}  // namespace
