// browser::login against raw sockets: which callback requests end the wait, how the browser is
// answered, and how cancel and the time-out end it.
#include <gtest/gtest.h>

#include "support/auth_service.hpp"
#include "browser/secret.hpp"
#include "platform/json.hpp"
#include "support/login_harness.hpp"
#include "texts.hpp"

namespace signin_test {
namespace {

// LoginRun runs browser::login while the test plays the browser: it takes the port and state from
// the run, sends callback requests to the listener, and reads the page that comes back. A request
// that fails a check gets the 400 page and leaves login waiting. The first good one is traded at
// the scripted service, and the outcome of that trade decides both the browser's page and login's
// result. Cancel, the overall time limit and a failing browser command are the other ways the wait
// ends.
const std::string code(64, 'c');
const std::string ticket = "0123456789abcdef0123456789ABCDEF0123456789abcdef0123456789ABCDEF";

// The answer must contain the empty line that ends the header; the 4 skips its "\r\n\r\n".
std::string page(const std::string& answer) { return answer.substr(answer.find("\r\n\r\n") + 4); }

// Matching at the very end of the page also proves that nothing follows the message's paragraph.
bool page_says(const std::string& answer, const char* message) {
  return page(answer).ends_with(std::string("<p>") + message + "</p>");
}

// The constructor's body runs after the members are initialised, so the service is ready to take
// the default answer: a valid ticket for Merlin_7. Tests that need another answer replace it
// before they send the callback.
class Login : public ::testing::Test {
 protected:
  Login() { service.answer({200, ticket_json("Merlin_7", ticket)}); }
  AuthService service;
  Settings settings = service.settings();
  net::ServiceClient client = client_for(settings);
};

// One login run serves all the cases, which is itself part of the check: had any bad request ended
// the wait, the later ones and the final good callback would find no listener.
TEST_F(Login, RejectedRequestsAreAnswered400AndTheWaitGoesOn) {
  LoginRun run(client, settings);
  ASSERT_NE(run.port, 0);
  const std::string host = "Host: 127.0.0.1:" + std::to_string(run.port) + "\r\n";
  const std::string rest = "Accept: */*\r\n\r\n";
  // Most cases spoil one part of an otherwise good callback. For example, code.substr(1) + "g"
  // still has 64 characters but one is not hex, and the 8,200 bytes of padding alone pass the
  // 8,192 limit.
  struct Case {
    const char* what;
    std::string request;
    bool then_end_input = false;
  } cases[] = {
      {"wrong state", callback_request(code, std::string(64, 'e'), run.port)},
      {"state with a suffix", callback_request(code, run.state + "x", run.port)},
      {"host names localhost", callback_line(code, run.state) + "Host: localhost:" + std::to_string(run.port) + "\r\n" + rest},
      {"host with another port", callback_line(code, run.state) + "Host: 127.0.0.1:1\r\n" + rest},
      {"two host headers", callback_line(code, run.state) + host + host + rest},
      {"no host header", callback_line(code, run.state) + rest},
      {"header without a colon", callback_line(code, run.state) + host + "Broken header\r\n" + rest},
      {"POST", "POST /callback?code=" + code + "&state=" + run.state + " HTTP/1.1\r\n" + host + rest},
      {"HTTP/1.0", "GET /callback?code=" + code + "&state=" + run.state + " HTTP/1.0\r\n" + host + rest},
      {"63-character code", callback_request(code.substr(1), run.state, run.port)},
      {"code with a non-hex digit", callback_request(code.substr(1) + "g", run.state, run.port)},
      {"no &state=", "GET /callback?code=" + code + " HTTP/1.1\r\n" + host + rest},
      {"favicon", "GET /favicon.ico HTTP/1.1\r\n" + host + rest},
      {"input ends before the empty line", callback_line(code, run.state) + host, true},
      {"request over 8,192 bytes", callback_line(code, run.state) + host + "X-Pad: " + std::string(8200, 'p') + "\r\n" + rest},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string answer;
    if (c.then_end_input) {
      // This request lacks its final empty line, so the listener would go on reading. Shutting
      // down only the sending side shows it the end of input while the answer can still be
      // received.
      int fd = connect_to(run.port);
      ::send(fd, c.request.data(), c.request.size(), MSG_NOSIGNAL);
      ::shutdown(fd, SHUT_WR);
      answer = read_to_end(fd);
      ::close(fd);
    } else {
      answer = round_trip(run.port, c.request);
    }
    EXPECT_EQ(status_line(answer), "HTTP/1.1 400 Bad Request");
    EXPECT_TRUE(page_says(answer, texts::page_invalid_request));
    // A zero wait only looks at the state: login must still be running after the 400.
    EXPECT_FALSE(run.finished_within(0ms));
  }
  // No rejected request may cost an exchange, so the service has seen nothing up to here.
  EXPECT_TRUE(service.seen().empty());

  // The listener is still there for the real callback.
  std::string answer = round_trip(run.port, callback_request(code, run.state, run.port));
  EXPECT_EQ(status_line(answer), "HTTP/1.1 200 OK");
  auto result = run.result();
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(result->username, "Merlin_7");
}

// Each accepted callback ends its login, so every variant needs a LoginRun of its own.
TEST_F(Login, AcceptedCallbackVariants) {
  struct Case {
    const char* what;
    // A function rather than a finished string, because state and port are known only once that
    // case's run has started.
    std::string (*request)(const std::string& state, std::uint16_t port);
  } cases[] = {
      {"host with spaces and tabs around it",
       [](const std::string& state, std::uint16_t port) {
         return callback_line(code, state) + "Host:  \t127.0.0.1:" + std::to_string(port) + "  \r\n\r\n";
       }},
      {"host name in another case, bare line feeds",
       [](const std::string& state, std::uint16_t port) {
         return "GET /callback?code=" + code + "&state=" + state + " HTTP/1.1\nhOsT:127.0.0.1:" + std::to_string(port) +
                "\n\n";
       }},
      {"upper-case code",
       [](const std::string& state, std::uint16_t port) { return callback_request(std::string(64, 'C'), state, port); }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    LoginRun run(client, settings);
    std::string answer = round_trip(run.port, c.request(run.state, run.port));
    EXPECT_EQ(status_line(answer), "HTTP/1.1 200 OK");
    EXPECT_TRUE(run.result().has_value());
  }
}

// Follows the secrets through one sign-in: the URL carries the state and the challenge, while the
// verifier turns up only in the exchange request, where it must hash to that challenge.
TEST_F(Login, SuccessTradesTheCodeWithTheVerifierOfTheChallenge) {
  LoginRun run(client, settings);
  // 6 + 58 = 64 characters. The capitals would show up any change of case on the way to the
  // service.
  const std::string mixed_code = "ABCDEF" + std::string(58, '9');
  std::string answer = round_trip(run.port, callback_request(mixed_code, run.state, run.port));

  EXPECT_EQ(status_line(answer), "HTTP/1.1 200 OK");
  EXPECT_TRUE(page_says(answer, texts::page_signed_in));
  // Without a length, the page runs until the connection is closed.
  EXPECT_EQ(answer.find("Content-Length"), std::string::npos);
  auto result = run.result();
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(*result, (quillmere::wire::GameTicket{"Merlin_7", ticket}));

  // The listener is gone once the callback has been taken.
  EXPECT_EQ(connect_to(run.port), -1);

  auto seen = service.seen();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].path, "/api/auth/exchange");
  auto body = json::parse(seen[0].body);
  ASSERT_TRUE(body);
  EXPECT_EQ((*body)["code"], mixed_code);  // as received, case kept
  EXPECT_EQ((*body)["port"], run.port);
  std::string verifier = (*body)["verifier"];
  EXPECT_EQ(verifier.size(), 64u);
  EXPECT_EQ(verifier.find_first_not_of("0123456789abcdef"), std::string::npos);
  // The state travels through the browser, so a verifier equal to it would not be secret.
  EXPECT_NE(verifier, run.state);
  EXPECT_EQ(query_value(run.url, "code_challenge"), browser::challenge(verifier));
}

// The third argument selects account creation. State and challenge are random, so both are read
// from the run and the whole URL is rebuilt from them; this fixes the path, the order of the keys
// and that nothing follows.
TEST_F(Login, AccountCreationOpensTheRegisterPage) {
  LoginRun run(client, settings, true);
  ASSERT_NE(run.port, 0);
  const std::string challenge = query_value(run.url, "code_challenge");
  EXPECT_EQ(run.url, settings.signin_origin + "/register?port=" + std::to_string(run.port) + "&state=" + run.state +
                         "&code_challenge=" + challenge);
  EXPECT_EQ(run.state.size(), 64u);
  EXPECT_EQ(run.state.find_first_not_of("0123456789abcdef"), std::string::npos);
  // A SHA-256 hash has 32 bytes, or 256 bits. At 6 bits a character that takes 43 characters
  // without padding.
  EXPECT_EQ(challenge.size(), 43u);
}

// The browser's page depends on how the exchange went, so it can be sent only after the service
// has answered. The browser gets a general failure page, while the caller gets the specific text
// for 429.
TEST_F(Login, FailedExchangeTellsTheBrowserAndReturnsTheExchangeText) {
  service.answer({429});
  LoginRun run(client, settings);
  std::string answer = round_trip(run.port, callback_request(code, run.state, run.port));
  EXPECT_EQ(status_line(answer), "HTTP/1.1 400 Bad Request");
  EXPECT_TRUE(page_says(answer, texts::page_signin_failed));
  auto result = run.result();
  ASSERT_FALSE(result);
  EXPECT_STREQ(result.error(), texts::too_many_attempts);
}

TEST_F(Login, SilentConnectionIsCutOffAfterTwoSecondsWithThe400Page) {
  LoginRun run(client, settings);
  int fd = connect_to(run.port);
  ASSERT_GE(fd, 0);
  // The clock starts after the connection is made, so the listener's two seconds may already be
  // running. The lower bound of 1900ms allows for that, and the upper one for a slow machine.
  auto start = std::chrono::steady_clock::now();
  std::string answer = read_to_end(fd);
  auto waited = std::chrono::steady_clock::now() - start;
  ::close(fd);
  EXPECT_EQ(status_line(answer), "HTTP/1.1 400 Bad Request");
  EXPECT_TRUE(page_says(answer, texts::page_invalid_request));
  EXPECT_GE(waited, 1900ms);
  EXPECT_LT(waited, 4s);
  EXPECT_FALSE(run.finished_within(0ms));
}

// Silent connections are read side by side with the browser's, not ahead of it: with fifty of
// them open, the callback is answered while every one is still waiting for its time limit, and
// none of them ever sees the 400 page that a time-out brings.
TEST_F(Login, FiftySilentConnectionsDoNotHoldUpTheCallback) {
  LoginRun run(client, settings);
  std::vector<int> silent;
  // These connect before the callback does, so they are ahead of it in the queue. Served one after
  // another at two seconds each, they would delay it by 100 seconds.
  for (int i = 0; i < 50; ++i) {
    int fd = connect_to(run.port);
    ASSERT_GE(fd, 0) << i;
    silent.push_back(fd);
  }
  std::string answer = round_trip(run.port, callback_request(code, run.state, run.port));
  EXPECT_EQ(status_line(answer), "HTTP/1.1 200 OK");
  // Waiting for the result first means login is over, and its connections closed, before the loop
  // below reads them.
  auto result = run.result();
  ASSERT_TRUE(result) << result.error();
  for (int fd : silent) {
    // Closed unanswered when the sign-in ended, never cut off with the time-out's page.
    EXPECT_EQ(read_to_end(fd), "");
    ::close(fd);
  }
}

TEST_F(Login, CancelMessageEndsTheWaitPromptly) {
  LoginRun run(client, settings);
  // Shows that login is really waiting, so that the quick end afterwards is due to the cancel.
  ASSERT_FALSE(run.finished_within(150ms));
  run.cancel();
  ASSERT_TRUE(run.finished_within(100ms));
  auto result = run.result();
  ASSERT_FALSE(result);
  EXPECT_STREQ(result.error(), texts::signin_cancelled);
}

// A closed channel must not be taken for a message. The run gets a limit of 1500ms: it has to
// outlast the 500ms check and then end by time-out.
TEST_F(Login, DroppedCancelSenderDoesNotCancel) {
  LoginRun run(client, settings, false, 1500ms);
  run.drop_cancel();
  EXPECT_FALSE(run.finished_within(500ms));
  auto result = run.result();
  ASSERT_FALSE(result);
  EXPECT_STREQ(result.error(), texts::signin_timed_out);
}

TEST_F(Login, TimesOutEvenWhileBadRequestsKeepArriving) {
  // The limit covers the whole wait. If each request started it afresh, this loop would not end.
  LoginRun run(client, settings, false, 1s);
  while (!run.finished_within(0ms)) round_trip(run.port, "GET /favicon.ico HTTP/1.1\r\n\r\n");
  auto result = run.result();
  ASSERT_FALSE(result);
  EXPECT_STREQ(result.error(), texts::signin_timed_out);
}

// Covers a command that starts and exits with 3, and one that does not exist. No callback will
// come, so login runs on this thread and has to return by itself.
TEST_F(Login, BrowserThatCannotBeOpened) {
  TempDir dir;
  for (std::string command : {write_script(dir.path(), "fails", "exit 3\n"), (dir.path() / "missing").string()}) {
    SCOPED_TRACE(command);
    Settings s = settings;
    s.browser_command = command;
    // The sender stays in scope during the call, so the cancel channel is open but silent.
    auto [sender, receiver] = channel::make<std::monostate>();
    auto result = browser::login(client, s, false, receiver);
    ASSERT_FALSE(result);
    EXPECT_STREQ(result.error(), texts::no_browser);
  }
}

// The browser command may stay in the foreground for as long as the browser runs (xdg-open
// without a desktop does): the callback, cancel and the time-out all work meanwhile, and only
// its exit with a non-zero status ends the sign-in as a browser that could not be opened.
TEST_F(Login, BrowserCommandThatKeepsRunning) {
  enum class Act { Cancel, Callback, Wait, ExitsZero, ExitsThree };
  struct Case {
    const char* name;
    Act act;
    const char* error;  // nullptr: the ticket
  };
  for (const Case c : {Case{"cancel", Act::Cancel, texts::signin_cancelled},
                       Case{"callback", Act::Callback, nullptr},
                       Case{"time-out", Act::Wait, texts::signin_timed_out},
                       Case{"exits 0, then the callback", Act::ExitsZero, nullptr},
                       Case{"exits 3", Act::ExitsThree, texts::no_browser}}) {
    SCOPED_TRACE(c.name);
    // Only the time-out case gets the short limit. With 300 seconds in the others, an end within
    // the 3 seconds allowed below cannot come from the clock.
    LoginRun run(client, settings, false, c.act == Act::Wait ? 1s : 300s, c.act == Act::ExitsThree ? 3 : 0);
    ASSERT_NE(run.port, 0);
    ASSERT_FALSE(run.finished_within(200ms));
    std::string answer;
    switch (c.act) {
      case Act::Cancel: run.cancel(); break;
      case Act::Callback: answer = round_trip(run.port, callback_request(code, run.state, run.port)); break;
      case Act::Wait: break;
      case Act::ExitsZero:
        // Exit status 0 only means the browser was started, so login must go on waiting and still
        // accept a callback.
        run.close_browser();
        EXPECT_FALSE(run.finished_within(500ms)) << "a browser command that succeeded ended the wait";
        answer = round_trip(run.port, callback_request(code, run.state, run.port));
        break;
      case Act::ExitsThree: run.close_browser(); break;
    }
    // The browser command still runs in every case but the last two.
    ASSERT_TRUE(run.finished_within(3s)) << "the sign-in waited for the browser command";
    auto result = run.result();
    if (c.error) {
      ASSERT_FALSE(result);
      EXPECT_STREQ(result.error(), c.error);
    } else {
      ASSERT_TRUE(result) << result.error();
      // Only the cases without an error sent a callback; in the others the answer is still empty.
      EXPECT_EQ(status_line(answer), "HTTP/1.1 200 OK");
    }
  }
}

}  // namespace
}  // namespace signin_test
