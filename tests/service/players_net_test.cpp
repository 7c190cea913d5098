// The players' database as the running service keeps it: players stay signed in across a
// restart, two services share one data folder, the files are private, and an accounts file of
// an earlier version is imported once.
#include <sys/stat.h>

#include <algorithm>
#include <thread>

#include <gtest/gtest.h>

#include "platform/json.hpp"
#include "service/password.hpp"
#include "support/service_fixture.hpp"

namespace fs = std::filesystem;

namespace {

// Each test gets a fixture of its own, and so a fresh data folder. `data` must stay the first
// member, because the two paths are built from its root.
struct PlayersTest : testing::Test {
  DataFolder data;
  fs::path folder = data.root / "players";
  fs::path database = folder / "players.sqlite";
};

// The permission bits alone. A file that cannot be examined gives 0, which matches neither 0600
// nor 0700, so a missing file fails the check.
unsigned mode_of(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

TEST_F(PlayersTest, ARestartKeepsPlayersSignedIn) {
  std::string kept, revoked;
  // Kept outside the block, because its port and verifier are needed to exchange the code after
  // the restart.
  Attempt late;
  std::string code;
  {
    Service service(data.root);
    kept = ticket_for(service);
    revoked = ticket_for(service);
    // The code is left unexchanged here, so that the restarted service is the first to be shown
    // it.
    code = sign_in(service, late);
    ASSERT_EQ(https(service.url("/api/auth/revoke"), {bearer(revoked)}, "").status, 204);
  }
  Service restarted(data.root);
  const std::string manifest = restarted.url("/releases/macos-arm64.json");
  EXPECT_EQ(https(manifest, {bearer(kept)}).status, 200);
  // A revoked ticket is answered with 403; had the restart lost the revocation, this would be 200.
  EXPECT_EQ(https(manifest, {bearer(revoked)}).status, 403);
  EXPECT_EQ(exchange(restarted, code, late.port, late.verifier).status, 200) << "a code issued before the restart";
}

TEST_F(PlayersTest, TwoServicesShareOneDataFolder) {
  Service first(data.root);
  Service second(data.root);
  Attempt attempt;
  ASSERT_EQ(https(first.url("/register"), {}, attempt.form("morgana", "fata-morgana")).status, 303);
  EXPECT_EQ(sign_in(second, attempt, "morgana", "fata-morgana").size(), 64u) << "an account made by the other";

  // One code, presented to both services at once: one ticket.
  std::string code = sign_in(first, attempt);
  // Sized before the threads start, so each writes to its own element and no lock is needed. Even
  // numbers go to the first service and odd ones to the second, four each.
  std::vector<long> statuses(8);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < statuses.size(); ++i)
    threads.emplace_back([&, i] {
      statuses[i] = exchange(i % 2 ? second : first, code, attempt.port, attempt.verifier).status;
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 200), 1);
  // A losing request may be refused for its code (401) or turned away for too many attempts (429);
  // which one depends on timing, so both count.
  EXPECT_EQ(std::count_if(statuses.begin(), statuses.end(), [](long s) { return s == 401 || s == 429; }), 7);

  std::string ticket = ticket_for(first);
  // The ticket is issued by one service, used and revoked at the other, then refused by the first.
  // This fails if either keeps tickets or revocations to itself.
  EXPECT_EQ(https(second.url("/releases/macos-arm64.json"), {bearer(ticket)}).status, 200);
  EXPECT_EQ(https(second.url("/api/auth/revoke"), {bearer(ticket)}, "").status, 204);
  EXPECT_EQ(https(first.url("/releases/macos-arm64.json"), {bearer(ticket)}).status, 403);
}

TEST_F(PlayersTest, TheDatabaseAndItsFolderAreTheOwnersAlone) {
  // Loosened by hand: the service tightens them again.
  ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
  // The database is there before any service starts in this test, or this assertion would fail.
  ASSERT_EQ(::chmod(database.c_str(), 0644), 0);
  Service service(data.root);
  Attempt attempt;
  // Registering writes to the database. SQLite's -wal and -shm files exist while it is open in
  // that mode, so they are examined with the service still running.
  ASSERT_EQ(https(service.url("/register"), {}, attempt.form("morgana", "fata-morgana")).status, 303);
  EXPECT_EQ(mode_of(folder), 0700u);
  for (const char* name : {"players.sqlite", "players.sqlite-wal", "players.sqlite-shm"}) {
    ASSERT_TRUE(fs::exists(folder / name)) << name;
    EXPECT_EQ(mode_of(folder / name), 0600u) << name;
  }
}

TEST_F(PlayersTest, AnAccountsFileIsImportedOnceAndMovedAside) {
  // The form earlier versions wrote: merlin is in the database already, with his own password.
  auto hash = service::hash_password("wand-of-elder").value();
  // Every account made here has the same hash, that of "wand-of-elder".
  auto account = [&](const char* username) {
    return json::Value{{"username", username}, {"n", hash.n}, {"r", hash.r},
                       {"p", hash.p},          {"salt", hash.salt}, {"hash", hash.hash}};
  };
  json::Value file = {{"accounts", json::Value::array({account("albus"), account(player)})}};
  write_text(data.root / "accounts.json", file.dump());
  ::chmod((data.root / "accounts.json").c_str(), 0644);
  {
    Service service(data.root);
    Attempt attempt;
    EXPECT_EQ(sign_in(service, attempt, "albus", "wand-of-elder").size(), 64u);
    // The file gives this player "wand-of-elder" too, so signing in with the usual password works
    // only if the import left his row alone. That is also why the log counts 1 account and not 2.
    EXPECT_EQ(sign_in(service, attempt).size(), 64u) << "the database's password wins";
    EXPECT_NE(service.log().find("imported 1 accounts"), std::string::npos) << service.log();
  }
  EXPECT_FALSE(fs::exists(data.root / "accounts.json"));
  // The file was readable by everyone when it was written; moved aside, it must be as private as
  // the database, since it still holds password hashes.
  EXPECT_EQ(mode_of(folder / "accounts.json.imported"), 0600u);

  Service restarted(data.root);
  Attempt attempt;
  EXPECT_EQ(sign_in(restarted, attempt, "albus", "wand-of-elder").size(), 64u);
  // Albus still signs in, now from the database alone, and no second import is logged.
  EXPECT_EQ(restarted.log().find("imported"), std::string::npos);
}

}  // namespace
