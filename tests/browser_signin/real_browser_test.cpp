// The whole sign-in as a player does it: login opens the development service's sign-in page in
// headless chromium (driven by playwright-core), the form is filled in, the site sends the
// browser back to our listener, and login returns the ticket the service issued.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "browser/exchange.hpp"
#include "browser/login.hpp"
#include "browser/secret.hpp"
#include "dev_service.hpp"
#include "texts.hpp"

namespace signin_test {
namespace {

const DevService::Account player{"Merlin_7", "correct horse battery"};

class RealBrowser : public ::testing::Test {
 protected:
  // Signs in through chromium as `account` and returns login's result; `page` gets what the
  // browser showed at the end.
  Outcome sign_in(const DevService::Account& account, bool create_account, nlohmann::json& page) {
    auto job = dir.path() / "job.json";
    auto result = dir.path() / "result.json";
    std::filesystem::remove(result);
    std::ofstream(job) << nlohmann::json{
        {"playwright", std::string(dev::source_dir) + "/tests/browser/node_modules/playwright-core"},
        {"username", account.username},
        {"password", account.password},
        {"result", result.string()},
    }.dump();
    // The browser command returns at once, as a real one does; chromium goes on in the background.
    Settings s = settings;
    s.browser_command = write_script(dir.path(), "browser",
                                     "node '" + std::string(dev::source_dir) + "/tests/browser_signin/drive_signin.js' \"$1\" '" +
                                         job.string() + "' </dev/null >'" + (dir.path() / "driver.log").string() +
                                         "' 2>&1 &\n");
    auto [sender, cancel] = channel::make<std::monostate>();
    Outcome outcome = browser::login(client, s, create_account, cancel, 90s);
    for (int i = 0; i < 600 && !std::filesystem::exists(result); ++i) std::this_thread::sleep_for(50ms);
    page = nlohmann::json::parse(read_file(result.string()), nullptr, false);
    return outcome;
  }

  TempDir dir;
  DevService service{{player}};
  Settings settings = service.settings();
  net::ServiceClient client = client_for(settings);
};

TEST_F(RealBrowser, LogInAndCreateAnAccount) {
  const std::string newcomer = "Newcomer_" + browser::secret()->substr(0, 8);
  struct Case {
    DevService::Account account;
    bool create_account;
  } cases[] = {{player, false}, {{newcomer, "a fresh password"}, true}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.account.username);
    nlohmann::json page;
    auto ticket = sign_in(c.account, c.create_account, page);
    ASSERT_TRUE(ticket) << ticket.error() << " / browser: " << page.dump();
    EXPECT_EQ(ticket->username, c.account.username);
    EXPECT_EQ(page.value("ok", false), true) << page.dump();
    EXPECT_EQ(page.value("title", ""), "Quillmere");
    EXPECT_EQ(page.value("message", ""), texts::page_signed_in);
    // The service knows the ticket: it can be ended exactly once.
    EXPECT_TRUE(browser::revoke(client, ticket->ticket));
    EXPECT_FALSE(browser::revoke(client, ticket->ticket));
    // Nothing the driver wrote holds the ticket.
    EXPECT_EQ(read_file((dir.path() / "driver.log").string()).find(ticket->ticket), std::string::npos);
  }
}

}  // namespace
}  // namespace signin_test
