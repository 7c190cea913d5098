// The game service's contract over loopback HTTPS: the exchange and its refusals, bearer tickets
// on the release requests, revoke, and the hub documents.
#include <algorithm>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "platform/crypto.hpp"
#include "platform/json.hpp"
#include "platform/settings.hpp"
#include "quillmere/wire/wire.hpp"
#include "support/service_fixture.hpp"

namespace {

// Every test works on its own published folder. The service is started inside the test body, so a
// test can choose its options or edit files before it starts, and it is destroyed before the
// folder is.
struct ServiceTest : testing::Test {
  DataFolder data;
};

TEST_F(ServiceTest, SignedInPlayerGetsAVerifiedManifestAndEveryFileItNames) {
  Service service(data.root);
  Attempt attempt;
  std::string code = sign_in(service, attempt);
  ASSERT_EQ(code.size(), 64u);
  // The exchange has to repeat the port and present the verifier of the attempt that obtained the
  // code; the cases further down change one of them at a time.
  Reply granted = exchange(service, code, attempt.port, attempt.verifier);
  ASSERT_EQ(granted.status, 200);
  EXPECT_LE(granted.body.size(), 1024u);
  auto ticket = quillmere::wire::parse(granted.body);
  ASSERT_TRUE(ticket);
  EXPECT_EQ(ticket->username, player);
  EXPECT_TRUE(quillmere::wire::ticket_ok(ticket->ticket));

  Reply manifest = https(service.url("/releases/macos-arm64.json"), {bearer(ticket->ticket)});
  ASSERT_EQ(manifest.status, 200);
  EXPECT_LE(manifest.body.size(), 8192u);
  auto envelope = json::parse(manifest.body).value();
  std::string payload = json::string_field(envelope, "payload").value();
  std::vector<std::uint8_t> signature;
  for (const auto& byte : envelope.at("signature")) signature.push_back(byte.get<std::uint8_t>());
  // The fixture publishes with the development release key, so the key from the build settings has
  // to verify the payload, byte for byte as it was received.
  EXPECT_TRUE(crypto::ed25519_verify(build_settings().release_key, crypto::bytes_of(payload), signature));

  auto release = json::parse(payload).value();
  EXPECT_EQ(release.at("platform"), "macos-arm64");
  EXPECT_EQ(release.at("revision"), 3);
  std::vector<json::Value> artifacts{release.at("game"), release.at("launcher"), release.at("mac_game").at("bundle"),
                                     release.at("mac_game").at("executable")};
  // Follows the manifest as a client would: the digest gives the address, and the size and hash of
  // the body are then checked against the same record.
  for (const auto& artifact : artifacts) {
    std::string sha = artifact.at("sha256");
    Reply file = https(service.url("/releases/" + sha + ".bin"), {bearer(ticket->ticket)});
    ASSERT_EQ(file.status, 200) << sha;
    EXPECT_EQ(file.body.size(), artifact.at("size").get<std::size_t>());
    EXPECT_EQ(crypto::sha256_hex(file.body), sha);
  }

  // The log names every request but never a secret of the exchange.
  std::string log = service.log();
  EXPECT_NE(log.find("POST /api/auth/exchange 200"), std::string::npos);
  for (const std::string& secret : {code, attempt.verifier, ticket->ticket, std::string(player_password)})
    EXPECT_EQ(log.find(secret), std::string::npos) << secret;
}

TEST_F(ServiceTest, ExchangeRefusesAnythingButTheIssuedCodeWithItsVerifier) {
  Service service(data.root);
  Attempt attempt;
  // This code is exchanged successfully first, so the reuse case below fails because the code is
  // spent and not because it was bad from the start.
  std::string used = sign_in(service, attempt);
  ASSERT_EQ(exchange(service, used, attempt.port, attempt.verifier).status, 200);

  struct Case {
    const char* why;
    std::function<Reply()> send;
    long status;
  };
  std::vector<Case> cases = {
      {"reused code", [&] { return exchange(service, used, attempt.port, attempt.verifier); }, 401},
      {"wrong verifier",
       [&] {
         Attempt a;
         // The code is genuine and the port is right; only the verifier comes from another
         // attempt.
         return exchange(service, sign_in(service, a), a.port, Attempt().verifier);
       },
       401},
      {"code for another port",
       [&] {
         Attempt a;
         // The code was issued for port 50000 and is presented with 50001.
         return exchange(service, sign_in(service, a), a.port + 1, a.verifier);
       },
       401},
      {"code never issued", [&] { return exchange(service, std::string(64, 'a'), 50000, attempt.verifier); }, 401},
  };
  // Each bad exchange counts against this client; the limit is reached after five.
  ASSERT_LE(cases.size(), 5u);
  // Four refusals stay below the limit, so every case still gets its own 401. A sixth bad exchange
  // would be answered with 429 whatever its fault.
  for (auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(c.send().status, c.status);
  }
}

TEST_F(ServiceTest, MalformedAndOversizedExchangeBodies) {
  Service service(data.root);
  const std::string verifier(64, 'a');
  const std::string code(64, 'b');
  // In order: no JSON at all, a missing verifier, a port given as text, the same key twice, and a
  // port above 65535. The repeated key carries the same value both times and is refused all the
  // same.
  const std::string bodies[] = {
      "not json",
      "{\"code\":\"" + code + "\",\"port\":50000}",
      "{\"code\":\"" + code + "\",\"port\":\"50000\",\"verifier\":\"" + verifier + "\"}",
      "{\"code\":\"" + code + "\",\"code\":\"" + code + "\",\"port\":50000,\"verifier\":\"" + verifier + "\"}",
      "{\"code\":\"" + code + "\",\"port\":70000,\"verifier\":\"" + verifier + "\"}",
  };
  for (const auto& body : bodies) {
    SCOPED_TRACE(body);
    EXPECT_EQ(https(service.url("/api/auth/exchange"), {"Content-Type: application/json"}, body).status, 400);
  }
  // Blanks alone are not valid JSON either, but the answer is 413 and not 400: the size decides
  // before the content does.
  EXPECT_EQ(https(service.url("/api/auth/exchange"), {"Content-Type: application/json"}, std::string(20000, ' ')).status, 413);
}

TEST_F(ServiceTest, RepeatedBadExchangesGet429EvenForAGoodCode) {
  Service service(data.root);
  Attempt attempt;
  std::string good = sign_in(service, attempt);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(exchange(service, std::string(64, 'c'), 50000, attempt.verifier).status, 401);
  // The code was never used and would have been granted; the limit applies to the client, whatever
  // it sends next.
  EXPECT_EQ(exchange(service, good, attempt.port, attempt.verifier).status, 429);
  // Below the limit a body that is not JSON gets 400. Here 429 comes back, so the limit is checked
  // before the body is read as JSON.
  EXPECT_EQ(https(service.url("/api/auth/exchange"), {}, "junk").status, 429);
}

TEST_F(ServiceTest, CodesAreSingleUseUnderConcurrentExchanges) {
  Service service(data.root);
  Attempt attempt;
  std::string code = sign_in(service, attempt);
  // Sized before the threads start and never resized, so each thread can safely write its own
  // element through a reference. All of them are joined before the results are read.
  std::vector<long> statuses(8);
  std::vector<std::thread> threads;
  for (auto& status : statuses)
    threads.emplace_back([&] { status = exchange(service, code, attempt.port, attempt.verifier).status; });
  for (auto& t : threads) t.join();
  // Exactly one may win. If looking the code up and marking it as used were separate steps, two
  // requests could both pass the first.
  EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 200), 1);
  // The others are refused, and the later ones are already over the limit of bad exchanges.
  EXPECT_EQ(std::count_if(statuses.begin(), statuses.end(), [](long s) { return s == 401 || s == 429; }), 7);
}

TEST_F(ServiceTest, ReleaseRequestsNeedALiveTicket) {
  Service service(data.root);
  std::string ticket = ticket_for(service);
  ASSERT_FALSE(ticket.empty());
  const std::string manifest = service.url("/releases/macos-arm64.json");
  // A well-formed digest that no artifact has. It shows which answer comes first, the one about
  // the ticket or the one about the file.
  const std::string missing = service.url("/releases/" + std::string(64, '0') + ".bin");

  EXPECT_EQ(https(manifest).status, 401);
  // Without a ticket a missing file gets the same 401 as an existing one, so the answer does not
  // tell whether the file is there. Only a live ticket gets the 404.
  EXPECT_EQ(https(missing).status, 401);
  EXPECT_EQ(https(manifest, {bearer(std::string(64, 'e'))}).status, 401);
  // The ticket is live, but it is presented under the wrong scheme.
  EXPECT_EQ(https(manifest, {"Authorization: Basic " + ticket}).status, 401);
  EXPECT_EQ(https(manifest, {bearer(ticket)}).status, 200);
  EXPECT_EQ(https(missing, {bearer(ticket)}).status, 404);

  EXPECT_EQ(https(service.url("/api/auth/revoke"), {bearer(ticket)}, "").status, 204);
  // A ticket the service issued and then revoked gets 403, while one it never issued gets 401.
  // Clients can tell the two apart, so the codes must not be merged.
  EXPECT_EQ(https(manifest, {bearer(ticket)}).status, 403);
  EXPECT_EQ(https(missing, {bearer(ticket)}).status, 403);
  EXPECT_EQ(https(service.url("/api/auth/revoke"), {bearer(ticket)}, "").status, 403);
  EXPECT_EQ(https(service.url("/api/auth/revoke"), {bearer(std::string(64, 'e'))}, "").status, 401);
  EXPECT_EQ(https(service.url("/api/auth/revoke"), {}, "").status, 401);
}

TEST_F(ServiceTest, CodesAndTicketsExpire) {
  // The one sleep of 2.1 seconds outlasts both lifetimes, 1 second for codes and 2 for tickets.
  Service service(data.root, {"--code-lifetime", "1", "--ticket-lifetime", "2"});
  Attempt late;
  std::string late_code = sign_in(service, late);
  std::string ticket = ticket_for(service);
  const std::string manifest = service.url("/releases/macos-arm64.json");
  EXPECT_EQ(https(manifest, {bearer(ticket)}).status, 200);
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  // An expired code is answered like an unknown one, with 401; an expired ticket is answered like
  // a revoked one, with 403.
  EXPECT_EQ(exchange(service, late_code, late.port, late.verifier).status, 401);
  EXPECT_EQ(https(manifest, {bearer(ticket)}).status, 403);
}

// Files are replaced whole, as an editor saving them does.
void replace(const std::filesystem::path& file, const std::string& text) {
  // The text is written beside the file and then renamed over it. Within one folder the rename
  // happens in a single step, so the service reads either the old document or the new one, never
  // half of one.
  write_text(file.string() + ".new", text);
  std::filesystem::rename(file.string() + ".new", file);
}

TEST_F(ServiceTest, HubDocumentsFollowTheirFilesAndKeepTheLastGoodOne) {
  Service service(data.root);
  Reply status = https(service.url("/status"));
  EXPECT_EQ(status.status, 200);
  // The document is passed on byte for byte and not written out again from parsed JSON. The
  // comparisons below rely on that, one of them on a single added space.
  EXPECT_EQ(status.body, read_text(data.root / "status.json"));
  EXPECT_EQ(status.header("content-type"), "application/json");

  replace(data.root / "status.json", "{\"maintenance\":true}");
  EXPECT_EQ(https(service.url("/status")).body, "{\"maintenance\":true}");
  EXPECT_EQ(https(service.url("/news")).body, read_text(data.root / "news.json"));
  // Rewritten in place rather than replaced: still seen.
  write_text(data.root / "status.json", "{\"maintenance\":true }");
  EXPECT_EQ(https(service.url("/status")).body, "{\"maintenance\":true }");

  const std::string good_news = read_text(data.root / "news.json");
  struct Case {
    const char* file;
    std::string text;
    const char* reason;
  };
  // Each text breaks one rule: 13 players exceed a capacity of 12, a capacity of 1000 is one above
  // the maximum, and the note of 17000 characters alone passes the limit of 16384 bytes.
  const Case broken[] = {
      {"status.json", R"({"players": 13, "capacity": 12})", "players must not exceed capacity"},
      {"status.json", R"({"players": 1, "capacity": 1000})", "capacity must be 1 to 999"},
      {"status.json", "{\"players\": 1, \"capacity\": 9, \"note\": \"" + std::string(17000, 'x') + "\"}", "over 16384 bytes"},
      {"news.json", "[]", "1 to 16 stories"},
      {"news.json", R"([{"tag":"T","title":"T","summary":"S","notes":["a","b","c","d"]}])", "story 1: it must have 1 to 3 notes"},
      {"news.json", "not json", "not one valid JSON value"},
  };
  for (const Case& c : broken) {
    SCOPED_TRACE(c.reason);
    replace(data.root / c.file, c.text);
    Reply kept = https(service.url(std::string("/") + (c.file == std::string("news.json") ? "news" : "status")));
    EXPECT_EQ(kept.status, 200);
    // The last good status is the one rewritten in place, with the space before the brace. Getting
    // that exact text shows that no broken document replaced it.
    EXPECT_EQ(kept.body, c.file == std::string("news.json") ? good_news : "{\"maintenance\":true }");
    EXPECT_NE(service.log().find(std::string(c.file) + " is not served: " ), std::string::npos) << service.log();
    // The log keeps growing over the cases, so it is the reason that ties an entry to the case
    // being tested.
    EXPECT_NE(service.log().find(c.reason), std::string::npos) << service.log();
  }
  std::filesystem::remove(data.root / "news.json");
  EXPECT_EQ(https(service.url("/news")).body, good_news) << "a removed file keeps the last good one too";
  // A valid file ends the use of the kept copy without a restart.
  replace(data.root / "news.json", "[{\"tag\":\"T\",\"title\":\"Back\",\"summary\":\"S\",\"notes\":[\"n\"]}]");
  EXPECT_NE(https(service.url("/news")).body.find("Back"), std::string::npos);
}

TEST_F(ServiceTest, ADocumentBrokenAtStartUpIsNotServedUntilFixed) {
  // Broken before the service starts, so there is no earlier good document to fall back on and the
  // request gets 503. In the test above the same kind of fault kept the old text in service.
  replace(data.root / "status.json", "{}");
  Service service(data.root);
  EXPECT_NE(service.log().find("needs players and capacity"), std::string::npos) << "reported before any request";
  EXPECT_NE(service.log().find("nothing is served until it is fixed"), std::string::npos);
  EXPECT_EQ(https(service.url("/status")).status, 503);
  replace(data.root / "status.json", "[1, 2]");
  // The repaired file is picked up by the running service. A list is accepted as a status document
  // and sent as it stands.
  EXPECT_EQ(https(service.url("/status")).body, "[1, 2]");
}

}  // namespace
