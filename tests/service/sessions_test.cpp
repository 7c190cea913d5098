// Codes and tickets over a hand-driven clock: single use, binding to port and PKCE challenge,
// expiry, revoke, the limit on bad exchanges, and sharing one database between connections.
#include <algorithm>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/crypto.hpp"
#include "service/players_database.hpp"
#include "service/sessions.hpp"
#include "support/temp_dir.hpp"

namespace {

using namespace std::chrono_literals;
using service::Exchange;
using service::TicketState;

// Codes from code() carry the challenge of this one verifier, so trade() passes the PKCE check by
// default and a test gets a wrong one by passing another string.
const std::string verifier(64, 'a');
// The S256 form of a PKCE challenge: base64url over the raw digest bytes, not over their hex text.
std::string challenge_of(const std::string& v) { return crypto::base64url(crypto::sha256(crypto::bytes_of(v))); }

// Member order matters: open_sessions() uses dir, and the clock it hands over reads now, so both
// must be initialised before sessions. Destruction runs the other way round, which closes the
// connection before its folder goes.
struct SessionsTest : testing::Test {
  TempDir dir;
  service::Clock::time_point now{};
  service::Sessions sessions = open_sessions();

  // Another connection to the same database, as another process or a restarted service has.
  service::Sessions open_sessions() {
    // The clock lambda captures the fixture, not a time, so one change to now is seen at once by
    // each connection opened here. Codes live 120 s and tickets 3600 s; the expiry tests below
    // count on these two numbers.
    return service::Sessions{service::open_players_database(dir / "players/players.sqlite").value(),
                             service::Lifetimes{120s, 3600s}, [this] { return now; }};
  }

  std::string code(std::uint16_t port = 50000) { return sessions.issue_code("merlin", port, challenge_of(verifier)).value(); }
  // Goes through the fixture's own connection. With the default client, bad exchanges within a
  // test add up against the same address.
  service::ExchangeResult trade(const std::string& c, std::uint16_t port = 50000, const std::string& v = verifier,
                                const std::string& client = "127.0.0.1") {
    return sessions.exchange(client, c, port, v);
  }
};

TEST_F(SessionsTest, CodeGivesOneTicketForItsPlayer) {
  std::string c = code();
  EXPECT_EQ(c.size(), 64u);
  auto first = trade(c);
  ASSERT_EQ(first.outcome, Exchange::Granted);
  EXPECT_EQ(first.ticket.username, "merlin");
  EXPECT_EQ(first.ticket.ticket.size(), 64u);
  EXPECT_EQ(sessions.check(first.ticket.ticket), TicketState::Valid);
  // The same code with the right port and verifier is refused the second time, since the grant
  // used it up.
  EXPECT_EQ(trade(c).outcome, Exchange::Refused);
}

TEST_F(SessionsTest, CodeIsBoundToPortChallengeAndTime) {
  // Each of these two takes a new code and changes one thing, so the refusal can only come from
  // the port here and from the verifier in the next line.
  EXPECT_EQ(trade(code(), 50001).outcome, Exchange::Refused);
  EXPECT_EQ(trade(code(), 50000, std::string(64, 'b')).outcome, Exchange::Refused);
  // A wrong verifier spends the code: guessing again gets nothing.
  std::string spent = code();
  EXPECT_EQ(trade(spent, 50000, std::string(64, 'b')).outcome, Exchange::Refused);
  EXPECT_EQ(trade(spent).outcome, Exchange::Refused) << "a code is spent by its first presentation";

  std::string fresh = code();
  std::string late = code();
  // Both codes are issued at the same moment. At 119 s the first is still good; one second later
  // the other is exactly 120 s old and refused, so the end of the lifetime is already outside it.
  now += 119s;
  EXPECT_EQ(trade(fresh).outcome, Exchange::Granted);
  now += 1s;
  EXPECT_EQ(trade(late).outcome, Exchange::Refused);
}

TEST_F(SessionsTest, TicketsEndByExpiryOrRevoke) {
  std::string kept = trade(code()).ticket.ticket;
  std::string revoked = trade(code()).ticket.ticket;
  // revoke() reports the state the ticket had before the call: Valid the first time, Ended the
  // second. A revoked ticket stays known as Ended, unlike one that was never issued, which is
  // Unknown.
  EXPECT_EQ(sessions.revoke(revoked), TicketState::Valid);
  EXPECT_EQ(sessions.check(revoked), TicketState::Ended);
  EXPECT_EQ(sessions.revoke(revoked), TicketState::Ended);
  EXPECT_EQ(sessions.check(std::string(64, '0')), TicketState::Unknown);
  // The clock has not moved since the ticket was issued, so this is age 3599 s. The next step
  // makes it exactly 3600 s, and the ticket has ended.
  now += 3599s;
  EXPECT_EQ(sessions.check(kept), TicketState::Valid);
  now += 1s;
  EXPECT_EQ(sessions.check(kept), TicketState::Ended);
}

TEST_F(SessionsTest, RepeatedBadExchangesSlowTheClientDown) {
  std::string good = code();
  // Uses up all but one of the free bad exchanges. refuse() below counts as one too, without any
  // code being presented, and returns true because the client was still within its allowance.
  for (std::size_t i = 0; i < service::exchange_pace.free - 1; ++i)
    EXPECT_EQ(trade(std::string(64, 'f')).outcome, Exchange::Refused);
  EXPECT_TRUE(sessions.refuse("127.0.0.1"));  // a malformed request is the last free bad one
  auto turned = trade(good);
  EXPECT_EQ(turned.outcome, Exchange::TooMany);
  // The clock stands still during the whole test so far, so the full first wait is left.
  EXPECT_EQ(turned.retry_after, service::exchange_pace.first_wait);
  // While the wait runs, refuse() returns false: the client is to be told to wait, not that its
  // request was bad.
  EXPECT_FALSE(sessions.refuse("127.0.0.1"));
  EXPECT_EQ(trade(code(), 50000, verifier, "10.0.0.2").outcome, Exchange::Granted) << "other clients are not slowed";
  // Moving by exactly the wait is enough. The grant below also needs the code to be younger than
  // 120 s, so first_wait has to stay under the code lifetime.
  now += service::exchange_pace.first_wait;
  // The good code was not spent by the refusal.
  EXPECT_EQ(trade(good).outcome, Exchange::Granted);
}

TEST_F(SessionsTest, CodesAndTicketsLiveInTheDatabaseNotTheConnection) {
  std::string c = code();
  // Opened after the code was issued, so it can know the code only from the database.
  auto later = open_sessions();
  auto granted = later.exchange("127.0.0.1", c, 50000, verifier);
  ASSERT_EQ(granted.outcome, Exchange::Granted);
  EXPECT_EQ(granted.ticket.username, "merlin");
  EXPECT_EQ(trade(c).outcome, Exchange::Refused) << "spent through the other connection";
  EXPECT_EQ(sessions.check(granted.ticket.ticket), TicketState::Valid);
  // This connection lives for one statement, yet the first one sees the ticket ended afterwards,
  // so the state may not be cached per connection.
  EXPECT_EQ(open_sessions().revoke(granted.ticket.ticket), TicketState::Valid);
  EXPECT_EQ(sessions.check(granted.ticket.ticket), TicketState::Ended);
}

TEST_F(SessionsTest, ACodeRacedOverTwoConnectionsIsGrantedOnce) {
  auto other = open_sessions();
  for (int round = 0; round < 20; ++round) {
    std::string c = code();
    // Sized before the threads start: each writes only its own element, so no lock is needed and
    // nothing reallocates under them.
    std::vector<Exchange> outcomes(4);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < outcomes.size(); ++i)
      threads.emplace_back([&, i] {
        // Threads 0 and 2 share one connection, 1 and 3 the other, so the race runs both within a
        // connection and between two.
        auto& side = i % 2 ? other : sessions;
        // A client of its own each, so the limit on bad exchanges stays out of the race.
        outcomes[i] = side.exchange("10.0.0." + std::to_string(round * 4 + i), c, 50000, verifier).outcome;
      });
    // The threads hold references to c and outcomes, which end with the round, so all must be
    // joined before the counts and the next round.
    for (auto& t : threads) t.join();
    EXPECT_EQ(std::count(outcomes.begin(), outcomes.end(), Exchange::Granted), 1) << "round " << round;
    EXPECT_EQ(std::count(outcomes.begin(), outcomes.end(), Exchange::Refused), 3) << "round " << round;
  }
}

}  // namespace
