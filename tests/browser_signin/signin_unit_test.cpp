// The pure parts of sign-in: the page URL, the PKCE challenge and the random secrets.
#include <gtest/gtest.h>

#include <set>

#include "browser/secret.hpp"
#include "browser/signin_url.hpp"

namespace {

// Fixed inputs check the exact text of the URL and the challenge, while the random secrets can
// only be checked for form and for being different. The flag picks /register or /login, and the
// origin is put in front unchanged, port included.
TEST(SigninUrl, PageAndQueryKeys) {
  const std::string state(64, 'a');
  const std::string challenge(43, 'Z');
  EXPECT_EQ(browser::signin_url("https://signin.example", true, 49152, state, challenge),
            "https://signin.example/register?port=49152&state=" + state + "&code_challenge=" + challenge);
  EXPECT_EQ(browser::signin_url("https://127.0.0.1:8443", false, 1, state, challenge),
            "https://127.0.0.1:8443/login?port=1&state=" + state + "&code_challenge=" + challenge);
}

// The expected value has 43 characters with no "=" at the end, and its "-" shows the URL alphabet.
TEST(Challenge, IsUnpaddedBase64urlOfSha256) {
  // RFC 7636, appendix B.
  EXPECT_EQ(browser::challenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
            "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
}

TEST(Secret, SixtyFourLowerHexDigitsFreshEachTime) {
  std::set<std::string> seen;
  for (int i = 0; i < 8; ++i) {
    auto s = browser::secret();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->size(), 64u);
    EXPECT_EQ(s->find_first_not_of("0123456789abcdef"), std::string::npos);
    seen.insert(*s);
  }
  // A set drops duplicates, so eight entries mean eight different secrets.
  EXPECT_EQ(seen.size(), 8u);
}

}  // namespace
