// Jobs that start with the browser: sign-in (then the update sequence) and log-out.
#include "dev_paths.hpp"
#include "job_fixture.hpp"
#include "texts.hpp"

namespace jobs_test {
namespace {

using Lines = std::vector<std::string>;

// A browser that fills in the page it is sent to (login or register) for `username` and
// follows the site's redirect to the launcher's loopback listener, in the background, as a
// browser would after the launcher's request to open it has returned.
std::string signing_browser(const fs::path& dir, const std::string& username, const std::string& password) {
  const fs::path script = dir / "browser";
  write_text(script, "#!/bin/sh\n"
                     "page=\"${1%%\\?*}\"\n"
                     "query=\"${1#*\\?}\"\n"
                     "(\n"
                     "  to=$(curl -s --cacert '" + std::string(dev::ca_pem) + "' -o /dev/null -w '%{redirect_url}' \\\n"
                     "       --data \"$query&username=" + username + "&password=" + password + "\" \"$page\")\n"
                     "  curl -s -o /dev/null \"$to\"\n"
                     ") >/dev/null 2>&1 &\n");
  fs::permissions(script, fs::perms::owner_all);
  return script.string();
}

class SignInJob : public JobTest {
 protected:
  updates::Input login(bool create_account) {
    auto [sender, receiver] = channel::make<std::monostate>();
    cancel.emplace(std::move(sender));
    return updates::Login{std::move(receiver), create_account};
  }
  TempDir browser_dir;
  std::optional<channel::Sender<std::monostate>> cancel;
};

TEST_F(SignInJob, LoginActivatesThenRunsTheUpdateSequence) {
  settings.browser_command = signing_browser(browser_dir.path(), player, player_password);
  auto events = job(login(false), settings);
  ASSERT_EQ(trace(events), (Lines{"Activate", "Progress Checking for updates", "Progress Verifying game files",
                                  "Progress Downloading Quillmere", "Ready"}));
  const auto* ready = ready_of(events);
  EXPECT_EQ(ready->ticket.username, player);
  EXPECT_TRUE(quillmere::wire::ticket_ok(ready->ticket.ticket));
  EXPECT_NE(ready->ticket.ticket, ticket);
}

TEST_F(SignInJob, CreatingAnAccountSignsTheNewPlayerIn) {
  settings.browser_command = signing_browser(browser_dir.path(), "newcomer_1", "fresh-password-1");
  auto events = job(login(true), settings);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(trace(events).front(), "Activate");
  ASSERT_NE(ready_of(events), nullptr);
  EXPECT_EQ(ready_of(events)->ticket.username, "newcomer_1");
}

TEST_F(SignInJob, CancelledLoginFailsWithoutActivating) {
  write_text(browser_dir / "browser", "#!/bin/sh\nexit 0\n");
  fs::permissions(browser_dir / "browser", fs::perms::owner_all);
  settings.browser_command = (browser_dir / "browser").string();
  auto input = login(false);
  cancel->send({});
  EXPECT_EQ(trace(job(std::move(input), settings)), Lines{std::string("Failed ") + texts::signin_cancelled});
  EXPECT_FALSE(fs::exists(home.root()));
}

TEST_F(SignInJob, LogoutSendsOnlyItsOutcome) {
  EXPECT_EQ(trace(job(updates::Logout{ticket}, settings)), Lines{"LoggedOut"});
  // The ticket is gone now: the service refuses to end it twice.
  EXPECT_EQ(trace(job(updates::Logout{ticket}, settings)), Lines{std::string("Failed ") + texts::log_out_in_browser});
  EXPECT_FALSE(fs::exists(home.root()));
}

}  // namespace
}  // namespace jobs_test
