// The sign-in web site as a browser meets it: pages for valid queries, clear refusals without a
// redirect, accounts that persist, and the redirect to the launcher's loopback listener.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/service_fixture.hpp"

namespace {

// Holds only the data folder. Each test starts its own Service on it, so it can choose options or
// start a second one on the same data.
struct SigninTest : testing::Test {
  DataFolder data;
};

TEST_F(SigninTest, PagesOfferTheirFormsOnlyForAValidLauncherQuery) {
  Service service(data.root);
  Attempt attempt;
  for (const char* page : {"/login?", "/register?"}) {
    SCOPED_TRACE(page);
    Reply ok = https(service.url(page + attempt.query()));
    EXPECT_EQ(ok.status, 200);
    EXPECT_NE(ok.body.find("<form method=post"), std::string::npos);
    // The state is carried in the page itself, so posting the form brings it back along with the
    // name and password.
    EXPECT_NE(ok.body.find("value='" + attempt.state + "'"), std::string::npos);
    // Keeps the browser from sending this page's address, with the state and challenge in its
    // query, to wherever it goes next.
    EXPECT_EQ(ok.header("referrer-policy"), "no-referrer");
  }
  const std::string challenge = attempt.challenge;
  // In order: nothing at all, no challenge, port 0, a state that decodes to "a b", a state given
  // twice, and a challenge of the wrong length.
  const std::string bad[] = {
      "",
      "port=50000&state=abc",
      "port=0&state=abc&code_challenge=" + challenge,
      "port=50000&state=a%20b&code_challenge=" + challenge,
      "port=50000&state=abc&state=abd&code_challenge=" + challenge,
      "port=50000&state=abc&code_challenge=short",
  };
  for (const auto& query : bad) {
    SCOPED_TRACE(query);
    Reply refused = https(service.url("/login?" + query));
    EXPECT_EQ(refused.status, 400);
    EXPECT_NE(refused.body.find("This sign-in link is not valid."), std::string::npos);
  }
  // Posting needs the launcher's values too: a name and password without port, state and challenge
  // get 400, not a sign-in.
  EXPECT_EQ(https(service.url("/login"), {}, "username=merlin&password=" + std::string(player_password)).status, 400);
}

TEST_F(SigninTest, WrongPasswordsGetThePageAgainNeverARedirect) {
  Service service(data.root);
  Attempt attempt;
  // The first entry names std::pair so that the list's element type can be deduced; the bare
  // braces after it convert to that type. An unknown user gets the same status and text as a wrong
  // password, so the reply does not tell which names exist.
  for (auto [username, password] : {std::pair{"merlin", "owls-at-noon"}, {"nobody", "owls-at-midnight"}, {"merlin", ""}}) {
    SCOPED_TRACE(username);
    Reply reply = https(service.url("/login"), {}, attempt.form(username, password));
    EXPECT_EQ(reply.status, 401);
    EXPECT_EQ(reply.header("location"), "");
    EXPECT_NE(reply.body.find("Wrong user name or password."), std::string::npos);
  }
  // The few failures above stay within the free guesses, so the right password still works at
  // once.
  EXPECT_EQ(sign_in(service, attempt).size(), 64u);
}

TEST_F(SigninTest, RegistrationCreatesALastingAccountAndSignsIn) {
  Attempt attempt;
  {
    // The block ends this service before the next one starts on the same folder, so what the
    // second one knows must have been stored.
    Service service(data.root);
    struct Case {
      const char* username;
      const char* password;
      long status;
      const char* notice;
    };
    // The third name has 21 characters. The first four rows break a rule on form and give 400;
    // "merlin" is well formed but already in the data folder, so it gives 409.
    const Case refused[] = {
        {"bad-name", "long enough", 400, "Choose a user name"},
        {"", "long enough", 400, "Choose a user name"},
        {"a23456789012345678901", "long enough", 400, "Choose a user name"},
        {"morgana", "short", 400, "Choose a password"},
        {"merlin", "long enough", 409, "That user name is taken."},
    };
    for (const Case& c : refused) {
      SCOPED_TRACE(c.username);
      Reply reply = https(service.url("/register"), {}, attempt.form(c.username, c.password));
      EXPECT_EQ(reply.status, c.status);
      EXPECT_EQ(reply.header("location"), "");
      EXPECT_NE(reply.body.find(c.notice), std::string::npos);
    }
    // The password is passed already percent-encoded and reaches the service as "fata morgana".
    // The refusals above do not stop this sixth request, whereas a sixth one after five accounts
    // were made is slowed, as RegistrationIsSlowedPerAddress shows.
    Reply created = https(service.url("/register"), {}, attempt.form("morgana", "fata%20morgana"));
    EXPECT_EQ(created.status, 303);
    EXPECT_TRUE(created.header("location").starts_with("http://127.0.0.1:50000/callback?code="));
  }
  Service restarted(data.root);
  EXPECT_EQ(sign_in(restarted, attempt, "morgana", "fata%20morgana").size(), 64u);
  // Reads each file in the folder, not just the database itself, so side files are searched too.
  // "fata" occurs in both the encoded and the decoded password, so either form would be found.
  for (const auto& file : std::filesystem::directory_iterator(data.root / "players"))
    EXPECT_EQ(read_text(file.path()).find("fata"), std::string::npos) << "only a hash is stored: " << file.path();
}

TEST_F(SigninTest, GuessesSentAllAtOnceAreLimitedAlike) {
  Service service(data.root);
  Attempt attempt;
  // One slot per thread, sized beforehand, so the threads write without a lock.
  std::vector<long> statuses(12);
  std::vector<std::thread> threads;
  // Taken before the first thread starts and read after the last has joined, so the measured time
  // covers the whole burst and the upper bound below cannot come out too low.
  const auto started = std::chrono::steady_clock::now();
  for (std::size_t i = 0; i < statuses.size(); ++i)
    threads.emplace_back([&, i] {
      statuses[i] = https(service.url("/login"), {}, attempt.form(player, "guess-" + std::to_string(i))).status;
    });
  for (auto& t : threads) t.join();
  // Five free guesses; past them one more each time a wait (1 s, then 2, 4, ...) has gone by
  // while the burst lasted, on a busy machine perhaps one or two.
  const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  // Waits of 1, 2, 4 ... s add up to 2^k - 1 after k of them, so k is the floor of log2(seconds +
  // 1). A burst of 0.5 s allows none, 1 s allows one, and 3.5 s allows two, as floor(log2(4.5)) is
  // 2.
  const auto waits_over = static_cast<long>(std::floor(std::log2(seconds + 1)));
  const auto wrong = std::count(statuses.begin(), statuses.end(), 401);
  EXPECT_GE(wrong, 5);
  EXPECT_LE(wrong, 5 + waits_over) << seconds << " s";
  // The two counts must make up all twelve, so a request that failed in some other way under load
  // fails the test.
  EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 429), 12 - wrong);
}

TEST_F(SigninTest, GuessingIsSlowedPerAccountAtAnAddressAndPerAddress) {
  Service service(data.root, {"--trusted-proxy", "127.0.0.2"});
  Attempt attempt;
  auto log_in = [&](const std::string& username, const std::string& password, const std::string& forwarded = "") {
    std::vector<std::string> headers;
    // The five guesses below each claim a different address. If the header were believed, they
    // would count as one guess from each of five addresses, and the sixth request would not be
    // limited.
    if (!forwarded.empty()) headers.push_back("X-Forwarded-For: " + forwarded);
    return https(service.url("/login"), headers, attempt.form(username, password));
  };
  // Forwarded addresses are believed only from the trusted proxy, not from this client.
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(log_in(player, "guess-" + std::to_string(i), "198.51.100." + std::to_string(i)).status, 401);
  // Even the right password now waits: the guesser cannot tell it from a wrong one.
  Reply limited = log_in(player, player_password);
  EXPECT_EQ(limited.status, 429);
  EXPECT_EQ(limited.header("location"), "");
  // The first wait is one second, which the 1100 ms sleep below outlasts.
  EXPECT_EQ(limited.header("retry-after"), "1");
  EXPECT_NE(limited.body.find("Too many sign-in attempts. Wait a minute, then try again."), std::string::npos);
  EXPECT_NE(limited.body.find("<form method=post"), std::string::npos) << "the player can try again later";
  // Slowed, never locked: after the wait the right password signs in.
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  EXPECT_EQ(sign_in(service, attempt).size(), 64u);

  // Other accounts still sign in, until one address has guessed at too many of them.
  Attempt other;
  ASSERT_EQ(https(service.url("/register"), {}, other.form("morgana", "fata-morgana")).status, 303);
  EXPECT_EQ(sign_in(service, other, "morgana", "fata-morgana").size(), 64u);
  // One guess per name keeps each account far below its own limit, so only the count for the
  // address can grow. With the five wrong guesses above, that makes twenty from here, and
  // "morgana" is then held back even with the right password and no wrong guess against that name.
  for (int i = 0; i < 15; ++i) EXPECT_EQ(log_in("name" + std::to_string(i), "guess").status, 401);
  EXPECT_EQ(log_in("morgana", "fata-morgana").status, 429);
}

TEST_F(SigninTest, RegistrationIsSlowedPerAddress) {
  Service service(data.root);
  Attempt attempt;
  // Here it is the successful registrations that count: five go through, and the sixth has to wait
  // although its name and password are acceptable.
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(https(service.url("/register"), {}, attempt.form("apprentice" + std::to_string(i), "long-enough")).status,
              303);
  Reply limited = https(service.url("/register"), {}, attempt.form("apprentice9", "long-enough"));
  EXPECT_EQ(limited.status, 429);
  EXPECT_EQ(limited.header("retry-after"), "30");
  EXPECT_NE(limited.body.find("<form method=post"), std::string::npos);
  // Refused before any hashing: no account was made; the ones made sign in.
  EXPECT_EQ(sign_in(service, attempt, "apprentice9", "long-enough"), "");
  EXPECT_EQ(sign_in(service, attempt, "apprentice4", "long-enough").size(), 64u);
}

}  // namespace
