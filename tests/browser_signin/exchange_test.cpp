// browser::exchange and browser::revoke against a loopback HTTPS stand-in: the request they send
// and how every kind of answer is read.
#include <gtest/gtest.h>

#include "support/auth_service.hpp"
#include "browser/exchange.hpp"
#include "texts.hpp"

namespace signin_test {
namespace {

// Fixture tests script one answer in a loopback service, make the call through a client built from
// that service's settings, then read back the requests it recorded. For an exchange, a 200 must
// also carry a well-formed record, 429 has its own text, and the other statuses tried count as
// expired or unavailable. Revoke takes only 204 as success and has one failure text. The
// unreachable tests let the service go out of scope before they call, so nothing answers.
const std::string code = "ABCDEF0123456789abcdef0123456789abcdef0123456789abcdef0123456789";
const std::string verifier(64, '7');
const std::string ticket = "0123456789abcdef0123456789ABCDEF0123456789abcdef0123456789ABCDEF";

// Members are initialised in declaration order and feed one another: the service gives the
// settings, the settings the client. Reordering them would read a member before it exists.
class Exchange : public ::testing::Test {
 protected:
  // The answer has to be in place before the call, because the request goes out inside it. Port
  // 50000 is the number the body check below expects.
  Result<quillmere::wire::GameTicket> exchange(Answer answer) {
    service.answer(std::move(answer));
    return browser::exchange(client, settings.service_origin, code, verifier, 50000);
  }
  AuthService service;
  Settings settings = service.settings();
  net::ServiceClient client = client_for(settings);
};

TEST_F(Exchange, SendsTheCodePortAndVerifierAsCompactJson) {
  auto result = exchange({200, ticket_json("Morgana", ticket), {}});
  ASSERT_TRUE(result) << result.error();
  // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ(*result, (quillmere::wire::GameTicket{"Morgana", ticket}));
  auto seen = service.seen();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_EQ(seen[0].path, "/api/auth/exchange");
  EXPECT_EQ(seen[0].content_type, "application/json");
  EXPECT_EQ(seen[0].body, "{\"code\":\"" + code + "\",\"port\":50000,\"verifier\":\"" + verifier + "\"}");
}

TEST_F(Exchange, AnswersAndTheirResults) {
  // Valid but for its length: an extra key padding it out to 2,000 bytes.
  std::string big = ticket_json("Merlin", ticket);
  // The closing brace is swapped for an empty "pad" member, and the p's go in two characters
  // before the end, between its quotes. The count is taken before the insert, so the total is
  // exactly 2000.
  big.pop_back();
  big += ",\"pad\":\"\"}";
  big.insert(big.size() - 2, std::string(2000 - big.size(), 'p'));
  struct Case {
    const char* what;
    Answer answer;
    const char* error;  // nullptr: the ticket is accepted
  } cases[] = {
      {"extra key", {200, "{\"ticket\":\"" + ticket + "\",\"admin\":true,\"username\":\"a\"}"}, nullptr},
      {"20-character name and white space after", {200, ticket_json("Abcdefghij_123456789", ticket) + "\n \n"}, nullptr},
      {"21-character name", {200, ticket_json("Abcdefghij_1234567890", ticket)}, texts::signin_expired},
      {"hyphen in the name", {200, ticket_json("Merlin-7", ticket)}, texts::signin_expired},
      {"63-character ticket", {200, ticket_json("Merlin", ticket.substr(1))}, texts::signin_expired},
      {"z in the ticket", {200, ticket_json("Merlin", ticket.substr(1) + "z")}, texts::signin_expired},
      {"2,000-byte object", {200, big}, texts::signin_expired},
      {"not JSON", {200, "<html>"}, texts::signin_expired},
      {"400", {400, ticket_json("Merlin", ticket)}, texts::signin_expired},
      {"401", {401, ""}, texts::signin_expired},
      {"429", {429, ""}, texts::too_many_attempts},
      {"503", {503, ""}, texts::signin_unavailable},
      {"302", {302, "", {{"Location", "/api/auth/elsewhere"}}}, texts::signin_unavailable},
      {"204", {204, ""}, texts::signin_unavailable},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto result = exchange(c.answer);
    if (c.error) {
      ASSERT_FALSE(result);
      EXPECT_STREQ(result.error(), c.error);
    } else {
      // The streamed text is evaluated only when the check fails, so error() is not touched on a
      // result that holds a ticket.
      EXPECT_TRUE(result) << result.error();
    }
  }
  // The redirect target was never asked for.
  for (auto& seen : service.seen()) EXPECT_EQ(seen.path, "/api/auth/exchange");
}

TEST_F(Exchange, OnlyTheFirst1024BytesAreRead) {
  // A whole record within the first 1,024 bytes stands, whatever comes after the cap.
  std::string record = ticket_json("Merlin", ticket);
  // The spaces fill the record up to exactly 1,024 bytes, so the junk starts at byte 1,025.
  std::string body = record + std::string(1024 - record.size(), ' ') + "trailing junk past the cap";
  EXPECT_TRUE(exchange({200, body}));
  // The same junk inside the cap spoils it.
  EXPECT_FALSE(exchange({200, record + " junk"}));
}

TEST(ExchangeUnreachable, NoResponseAndNonHttpsOrigins) {
  Settings settings;
  {
    // The inner scope ends the service but keeps a copy of its settings, which leaves an origin
    // whose port no longer has this service behind it.
    AuthService gone;
    settings = gone.settings();
  }
  net::ServiceClient client = client_for(settings);
  for (const std::string& origin : {settings.service_origin, std::string("http://127.0.0.1:1")}) {
    SCOPED_TRACE(origin);
    auto result = browser::exchange(client, origin, code, verifier, 50000);
    ASSERT_FALSE(result);
    EXPECT_STREQ(result.error(), texts::signin_unreachable);
  }
}

TEST_F(Exchange, RevokeSucceedsOnlyOn204) {
  struct Case {
    int status;
    bool ok;
  } cases[] = {{204, true}, {200, false}, {401, false}, {302, false}, {500, false}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.status);
    // A 204 carries no body, so only the other statuses get one.
    service.answer({c.status, c.status == 204 ? "" : "{}"});
    auto result = browser::revoke(client, ticket);
    EXPECT_EQ(result.has_value(), c.ok);
    if (!result) {
      EXPECT_STREQ(result.error(), texts::log_out_in_browser);
    }
  }
  // The first entry belongs to the 204 case, the first one run. The emptiness check must stop the
  // test before seen[0] is read.
  auto seen = service.seen();
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_EQ(seen[0].path, "/api/auth/revoke");
  EXPECT_EQ(seen[0].authorization, "Bearer " + ticket);
  EXPECT_EQ(seen[0].body, "");
}

// A service that does not answer gives the same text as one that refuses, so callers cannot tell
// the two apart by it.
TEST(RevokeUnreachable, NoResponseReportsTheBrowserHint) {
  Settings settings;
  {
    AuthService gone;
    settings = gone.settings();
  }
  auto result = browser::revoke(client_for(settings), ticket);
  ASSERT_FALSE(result);
  EXPECT_STREQ(result.error(), texts::log_out_in_browser);
}

}  // namespace
}  // namespace signin_test
