// What the sign-in site takes from outside: form and query text, the launcher's query values,
// and how they come back out in pages and in the redirect.
#include <gtest/gtest.h>

#include "service/form.hpp"
#include "service/signin_pages.hpp"

namespace {

using service::Form;

// Covers decoding of "+" to a space and of %41%2b to "A+", and a bare name "e", which reads the
// same as "e=" with an empty value.
TEST(SigninInput, FormTextDecodesStrictly) {
  EXPECT_EQ(service::parse_form("a=1&b=x+y&c=%41%2b&d=&e"), (Form{{"a", "1"}, {"b", "x y"}, {"c", "A+"}, {"d", ""}, {"e", ""}}));
  EXPECT_EQ(service::parse_form(""), Form{});
  // Cut-off or non-hex escapes fail the whole text rather than being kept as they stand. Repeated
  // names are compared after decoding: %61 is "a", so the last one repeats the first name.
  for (const char* bad : {"a=%4", "a=%zz", "a=%", "a=1&a=2", "a=1&%61=2"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(service::parse_form(bad));
  }
  EXPECT_EQ(service::query_of("/login?port=1&state=2"), "port=1&state=2");
  EXPECT_EQ(service::query_of("/login"), "");
}

TEST(SigninInput, LauncherQueryMustBeExact) {
  // 43 characters, the length of a 32-byte SHA-256 digest in base64url without padding.
  const std::string challenge = "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM";
  auto query = [&](std::string port, std::string state, std::string code_challenge) {
    return service::signin_query(Form{{"port", port}, {"state", state}, {"code_challenge", code_challenge}});
  };
  auto ok = query("49152", std::string(64, 'e'), challenge);
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->port, 49152);
  // The code comes from the service and the state from the launcher; the state returns unchanged
  // so that the launcher can match the answer to its request.
  EXPECT_EQ(service::callback_url(*ok, std::string(64, 'c')),
            "http://127.0.0.1:49152/callback?code=" + std::string(64, 'c') + "&state=" + std::string(64, 'e'));
  EXPECT_TRUE(query("1", "s", challenge));
  EXPECT_TRUE(query("65535", "s", challenge));

  struct Bad {
    const char* why;
    std::string port, state, challenge;
  };
  // Each row spoils one field and keeps the others valid. "s&code=1" would put a second code
  // parameter into the callback URL. The padded challenge still has 43 characters, so it must fail
  // on its "=" and not on its length.
  const Bad bad[] = {
      {"port 0", "0", "s", challenge},
      {"port 65536", "65536", "s", challenge},
      {"leading zero", "08080", "s", challenge},
      {"sign", "+80", "s", challenge},
      {"empty state", "80", "", challenge},
      {"state that would change the redirect", "80", "s&code=1", challenge},
      {"state with a quote", "80", "s'", challenge},
      {"long state", "80", std::string(257, 's'), challenge},
      {"short challenge", "80", "s", challenge.substr(1)},
      {"padded challenge", "80", "s", challenge.substr(1) + "="},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.why);
    EXPECT_FALSE(query(b.port, b.state, b.challenge));
  }
  // A missing field is refused just like a malformed one.
  EXPECT_FALSE(service::signin_query(Form{{"port", "80"}, {"state", "s"}}));
}

TEST(SigninInput, EchoedNameIsEscapedInThePage) {
  // Built directly, not through signin_query(), so the page is tested alone.
  service::SigninQuery query{80, "s", std::string(43, 'A')};
  std::string page = service::form_page(service::SigninPage::Login, query, "Wrong.", "x'><script>alert(1)</script>");
  EXPECT_EQ(page.find("<script>"), std::string::npos);
  // The single quote has to be escaped as well as the angle brackets, because the pages put values
  // in single-quoted attributes, where a bare quote would end the value.
  EXPECT_NE(page.find("x&#39;&gt;&lt;script&gt;"), std::string::npos);
}

}  // namespace
