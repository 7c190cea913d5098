// browser::exchange and browser::revoke against the real development service, with codes that
// its sign-in site issues for a posted login form (no browser needed for that part).
#include <gtest/gtest.h>

#include <httplib.h>

#include "browser/exchange.hpp"
#include "browser/secret.hpp"
#include "dev_service.hpp"
#include "texts.hpp"

namespace signin_test {
namespace {

// A code is obtained by posting the login form to the site, then handed to browser::exchange as
// the listener would do it. The service ties a code to the port and challenge it was issued for,
// so code_for and exchange must be given the same port and verifier to succeed. The tests then
// show that codes and tickets can each be used up once, and that repeated bad codes change the
// answer.
const DevService::Account player{"Merlin_7", "correct horse battery"};

class ServiceExchange : public ::testing::Test {
 protected:
  // The code the site hands to the listener on `port` after a login with this challenge.
  std::string code_for(std::uint16_t port, const std::string& verifier) {
    // The development service's certificate is checked against its own CA file, so verification
    // can stay on.
    httplib::SSLClient site("127.0.0.1", service.port());
    site.set_ca_cert_path(dev::ca_pem);
    site.enable_server_certificate_verification(true);
    httplib::Params form{{"port", std::to_string(port)}, {"state", "s"},
                         {"code_challenge", browser::challenge(verifier)}, {"username", player.username},
                         {"password", player.password}};
    // The client does not follow redirects unless told to, so the 303 itself arrives and the code
    // can be read from its Location. Anything else gives an empty string.
    auto answer = site.Post("/login", form);
    if (!answer || answer->status != 303) return "";
    return query_value(answer->get_header_value("Location"), "code");
  }

  // Keep this order: settings come from the service, and the client from the settings.
  DevService service{{player}};
  Settings settings = service.settings();
  net::ServiceClient client = client_for(settings);
  const std::string verifier = *browser::secret();
};

// The second exchange repeats the first one exactly, so only the code having been used can make it
// fail. The same goes for the two revokes.
TEST_F(ServiceExchange, IssuedTicketWorksOnceAndRevokesOnce) {
  std::string code = code_for(50000, verifier);
  ASSERT_EQ(code.size(), 64u);
  auto ticket = browser::exchange(client, settings.service_origin, code, verifier, 50000);
  ASSERT_TRUE(ticket) << ticket.error();
  EXPECT_EQ(ticket->username, player.username);
  EXPECT_TRUE(quillmere::wire::ticket_ok(ticket->ticket));

  auto again = browser::exchange(client, settings.service_origin, code, verifier, 50000);
  ASSERT_FALSE(again);
  EXPECT_STREQ(again.error(), texts::signin_expired);

  EXPECT_TRUE(browser::revoke(client, ticket->ticket));
  auto twice = browser::revoke(client, ticket->ticket);
  ASSERT_FALSE(twice);
  EXPECT_STREQ(twice.error(), texts::log_out_in_browser);
}

TEST_F(ServiceExchange, CodeIsBoundToItsPortAndVerifier) {
  std::string wrong_port = code_for(50000, verifier);
  auto result = browser::exchange(client, settings.service_origin, wrong_port, verifier, 50001);
  ASSERT_FALSE(result);
  EXPECT_STREQ(result.error(), texts::signin_expired);

  // A fresh code keeps this half independent of whatever the failed attempt did to the first one.
  std::string wrong_verifier = code_for(50000, verifier);
  result = browser::exchange(client, settings.service_origin, wrong_verifier, *browser::secret(), 50000);
  ASSERT_FALSE(result);
  EXPECT_STREQ(result.error(), texts::signin_expired);
}

TEST_F(ServiceExchange, RepeatedBadCodesAreTurnedAway) {
  // Has the right form, 64 hex digits, but was made up here and not issued.
  const std::string bogus(64, 'b');
  const char* last = nullptr;
  // This compares pointers and only ends the loop early; the check after it compares the
  // characters. At most ten attempts are made.
  for (int i = 0; i < 10 && last != texts::too_many_attempts; ++i) {
    auto result = browser::exchange(client, settings.service_origin, bogus, verifier, 50000);
    ASSERT_FALSE(result);
    last = result.error();
  }
  EXPECT_STREQ(last, texts::too_many_attempts);
}

}  // namespace
}  // namespace signin_test
