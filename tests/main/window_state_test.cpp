// The frame loop's decisions: signed-out input, Escape, the job events, ready input with its
// expiry, and what screenshot runs draw and save.
#include <cstring>
#include <string_view>
#include <variant>

#include "shell_fixture.hpp"
#include "texts.hpp"

namespace {

using namespace shell_test;
using namespace std::chrono_literals;

// Building a string_view from a null pointer is undefined, so null gets a text of its own,
// distinct from the empty notice. The view also makes comparisons go by content and not by
// pointer.
std::string_view text(const char* t) { return t ? std::string_view(t) : std::string_view("(null)"); }

// The create_account flag of the only job, which must be a Login.
std::optional<bool> login_started(const Shell& s) {
  // No job and more than one job both give nullopt, so a login that was started twice fails a
  // comparison with true or false.
  if (s.outside.jobs.size() != 1) return std::nullopt;
  const auto* login = std::get_if<updates::Login>(&s.outside.jobs[0]);
  if (!login) return std::nullopt;
  return login->create_account;
}

struct SignedOutCase {
  const char* name;
  bool tab_first_frame;  // a frame with Tab alone before
  app::FrameInput input;
  std::optional<bool> create_account;  // none: no job
  unsigned focus_after;
};

// Overwrites the three keys and keeps the rest, so wrapping a click() gives a frame with both a
// click and a key press.
app::FrameInput with(app::FrameInput in, bool tab, bool enter, bool space) {
  in.tab = tab;
  in.enter = enter;
  in.space = space;
  return in;
}

// Focus 0 is log in and focus 1 is create an account. Tab takes effect before Enter or Space of
// the same frame, and a click leaves the focus alone. Button edges count as inside: log in spans x
// 56 to 344 and y 298 to 348, create an account y 366 to 410. When a click and Enter name
// different buttons, creating an account wins either way round.
TEST(SignedOutInput, ButtonsKeysAndFocus) {
  const SignedOutCase cases[] = {
      {"enter logs in", false, with(idle(), false, true, false), false, 0},
      {"tab then enter in one frame creates an account", false, with(idle(), true, true, false), true, 1},
      {"space after an earlier tab creates an account", true, with(idle(), false, false, true), true, 1},
      {"tab twice goes back to log in", true, with(idle(), true, true, false), false, 0},
      {"tab alone only moves the focus", false, with(idle(), true, false, false), std::nullopt, 1},
      {"click inside log in", false, click({200, 323}), false, 0},
      {"log in's top-left corner is inside", false, click({56, 298}), false, 0},
      {"log in's bottom-right corner is inside", false, click({344, 348}), false, 0},
      {"just right of log in", false, click({344.5f, 320}), std::nullopt, 0},
      {"between the buttons", false, click({200, 357}), std::nullopt, 0},
      {"create an account, top edge", false, click({56, 366}), true, 0},
      {"create an account, bottom edge", false, click({344, 410}), true, 0},
      {"below create an account", false, click({200, 410.5f}), std::nullopt, 0},
      {"a click on create wins over enter with focus 0", false, with(click({200, 380}), false, true, false), true, 0},
      {"a click on log in loses to enter with focus 1", true, with(click({200, 320}), false, true, false), true, 1},
      {"a hover is no click", false, [] { auto in = idle(); in.mouse = {200, 323}; return in; }(), std::nullopt, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Shell s;
    // The earlier Tab needs a frame of its own, since one frame can carry a single Tab. In the
    // "tab twice" case this frame moves the focus to 1 and the case's own Tab brings it back to 0.
    if (c.tab_first_frame) {
      app::FrameInput tab = idle();
      tab.tab = true;
      s.frame(tab);
      ASSERT_TRUE(s.outside.jobs.empty());
    }
    const app::FrameOutput out = s.frame(c.input);
    EXPECT_FALSE(out.end);
    EXPECT_EQ(login_started(s), c.create_account);
    // This asks whether a job is expected, not which kind: an optional holding false, a plain
    // login, takes this branch too.
    if (c.create_account) {
      EXPECT_TRUE(s.state.working());
      EXPECT_TRUE(s.state.can_cancel());
      EXPECT_EQ(text(s.state.label()), texts::label_finish_in_browser);
      EXPECT_EQ(s.state.fraction(), 0);
      // The frame that starts the job already draws its progress, so the buttons are not shown for
      // one more frame.
      ASSERT_TRUE(out.drawing && out.drawing->progress);
      EXPECT_EQ(out.drawing->progress->label, texts::label_finish_in_browser);
    } else {
      EXPECT_FALSE(s.state.working());
      ASSERT_TRUE(out.drawing);
      EXPECT_FALSE(out.drawing->progress);
    }
    EXPECT_EQ(s.state.focus(), c.focus_after);
    EXPECT_EQ(out.drawing->focus, c.focus_after);
  }
}

TEST(SignedOutInput, ButtonsFollowThePanelWhenTheWindowIsLarger) {
  // At 2000 x 1200 the panel is at (0, 0) with two pixels per unit.
  Shell s;
  // The mouse is at (200, 640) in window pixels. Halved, that is (100, 320), inside log in;
  // unscaled, y 640 would lie below both buttons.
  app::FrameInput in = click({2 * 100, 2 * 320});
  in.width = 2000;
  in.height = 1200;
  s.frame(in);
  EXPECT_EQ(login_started(s), false);

  Shell wide;  // 2000 x 600: panel at (200, 0), one pixel per unit
  in = click({200 + 100, 320});
  in.width = 2000;
  in.height = 600;
  auto out = wide.frame(in);
  EXPECT_EQ(login_started(wide), false);
  ASSERT_TRUE(out.drawing);
  // The login alone would not prove the shift, because an unshifted x of 300 also lies between 56
  // and 344. The panel point does: 300 - 200 = 100.
  EXPECT_EQ(out.drawing->panel_point.x, 100);
  EXPECT_EQ(out.drawing->panel_point.y, 320);
}

TEST(SignedOutInput, StartingSignInClearsTheNotice) {
  Shell s;
  s.frame(enter());
  // Failed ends the first job, which is what lets the second Enter start another one; the notice
  // it leaves must be gone as soon as that job starts.
  s.send(updates::Failed{texts::signin_timed_out});
  s.frame(idle());
  EXPECT_EQ(text(s.state.notice()), texts::signin_timed_out);
  EXPECT_FALSE(s.state.working());
  s.frame(enter());
  EXPECT_EQ(text(s.state.notice()), "");
  EXPECT_EQ(s.outside.jobs.size(), 2u);
}

TEST(Escape, EndsTheSignedOutLauncherWithoutDrawing) {
  Shell s;
  const app::FrameOutput out = s.frame(escape());
  EXPECT_TRUE(out.end);
  // A frame that ends the launcher carries no drawing, so callers must test drawing before they
  // use it.
  EXPECT_FALSE(out.drawing);
  EXPECT_TRUE(s.outside.jobs.empty());
}

TEST(Escape, FirstCancelsSignInAndSecondEnds) {
  Shell s;
  s.frame(enter());
  // A reference into outside.jobs, valid here because no further job is added that could move the
  // vector's elements.
  auto& login = std::get<updates::Login>(s.outside.jobs.at(0));
  // Empty means that nothing was sent but the sender still exists, which sets it apart from the
  // Disconnected checked further down.
  EXPECT_TRUE(std::holds_alternative<channel::Empty>(login.cancel.try_recv()));

  app::FrameOutput out = s.frame(escape());
  EXPECT_FALSE(out.end);
  // Escape asks the job to stop and does not end it: the state keeps working, under another label,
  // until the job reports its final event.
  EXPECT_TRUE(s.state.working());
  EXPECT_FALSE(s.state.can_cancel());
  EXPECT_EQ(text(s.state.label()), texts::label_cancelling);
  ASSERT_TRUE(out.drawing && out.drawing->progress);
  EXPECT_EQ(out.drawing->progress->label, texts::label_cancelling);
  // Exactly one signal, and the sending end is gone.
  EXPECT_TRUE(std::holds_alternative<std::monostate>(login.cancel.try_recv()));
  EXPECT_TRUE(std::holds_alternative<channel::Disconnected>(login.cancel.try_recv()));

  // With the cancel sender used up there is nothing left to cancel, so this Escape ends the
  // launcher without waiting for the job.
  out = s.frame(escape());  // before the job has ended
  EXPECT_TRUE(out.end);
}

TEST(Escape, CancelledSignInEndsSignedOutWithTheJobsText) {
  Shell s;
  s.frame(enter());
  s.frame(escape());
  // The notice comes from the job's Failed event and not from the Escape itself, so the test has
  // to send it as a real worker would.
  s.send(updates::Failed{texts::signin_cancelled});
  auto out = s.frame(idle());
  EXPECT_FALSE(s.state.working());
  EXPECT_EQ(text(out.drawing->notice), texts::signin_cancelled);
  EXPECT_FALSE(out.drawing->progress);
}

TEST(Events, EachEventAsTheTableSays) {
  Shell s;
  app::FrameInput tab = idle();
  tab.tab = true;
  s.frame(tab);
  s.frame(enter());  // account creation, focus 1
  ASSERT_EQ(login_started(s), true);

  // Both events are queued before a single frame, which must therefore drain the channel: the
  // window is raised and the label changed in the same frame.
  s.send(updates::Activate{});
  s.send(updates::Progress{texts::label_checking_updates, 0});
  s.frame(idle());
  EXPECT_EQ(s.outside.raised, 1);
  EXPECT_FALSE(s.state.can_cancel());  // after Activate sign-in can no longer be cancelled
  EXPECT_EQ(text(s.state.label()), texts::label_checking_updates);
  // Progress leaves the focus where Tab put it; the final events tested below set it back to 0.
  EXPECT_EQ(s.state.focus(), 1u);

  s.send(updates::Progress{texts::label_downloading_quillmere, 0.25f});
  s.send(updates::Notice{texts::app_update_pending});
  auto out = s.frame(idle());
  EXPECT_EQ(text(s.state.label()), texts::label_downloading_quillmere);
  EXPECT_FLOAT_EQ(s.state.fraction(), 0.25f);
  EXPECT_EQ(text(out.drawing->notice), texts::app_update_pending);
  ASSERT_TRUE(out.drawing->progress);
  EXPECT_FLOAT_EQ(out.drawing->progress->fraction, 0.25f);

  // Escape while working without a cancel ends the launcher, even though a job runs.
  EXPECT_TRUE(s.frame(escape()).end);
}

TEST(Events, NoticeThenReadyKeepsTheNotice) {
  Shell s;
  // resume() starts a job, and that gives send() a channel to use.
  s.state.resume({"fennick_7", ticket_hex});
  s.send(updates::Notice{texts::app_update_pending});
  s.send(updates::Ready{ready_record()});
  const auto out = s.frame(idle());
  EXPECT_FALSE(s.state.working());
  ASSERT_TRUE(s.state.ready());
  // Ready ends the job without touching the notice, unlike LoggedOut, which clears it.
  EXPECT_EQ(text(s.state.notice()), texts::app_update_pending);
  ASSERT_TRUE(out.drawing);
  EXPECT_FALSE(out.drawing->progress);
  ASSERT_TRUE(out.drawing->player);
  EXPECT_EQ(out.drawing->player->name, "fennick_7");
  EXPECT_EQ(out.drawing->player->version, "0.3.2");
  EXPECT_EQ(text(out.drawing->notice), texts::app_update_pending);
}

TEST(Events, FinalEventsEndTheJobAndResetTheFocus) {
  struct Case {
    const char* name;
    updates::Event final;
    const char* notice;
  };
  const Case cases[] = {
      {"failed", updates::Failed{texts::update_unreachable}, texts::update_unreachable},
      {"logged out clears the notice", updates::LoggedOut{}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Shell s;
    app::FrameInput tab = idle();
    tab.tab = true;
    // Moves the focus to 1 first, so that the reset to 0 can be seen. The Notice sent below serves
    // the same purpose for the text that Failed replaces and LoggedOut clears.
    s.frame(tab);
    s.frame(enter());
    s.send(updates::Notice{texts::app_update_pending});
    s.send(c.final);
    const auto out = s.frame(idle());
    EXPECT_FALSE(s.state.working());
    EXPECT_FALSE(s.state.can_cancel());
    EXPECT_EQ(s.state.focus(), 0u);
    EXPECT_EQ(text(s.state.notice()), text(c.notice));
    EXPECT_FALSE(out.drawing->progress);
    // Signed out again: Enter starts a new sign-in.
    s.frame(enter());
    EXPECT_EQ(s.outside.jobs.size(), 2u);
  }
}

TEST(Events, QuitEndsAtOnceWithoutDrawing) {
  Shell s;
  s.state.resume({"fennick_7", ticket_hex});
  s.send(updates::Progress{texts::label_restarting, 0});
  s.send(updates::Quit{});
  const auto out = s.frame(idle());
  EXPECT_TRUE(out.end);
  EXPECT_FALSE(out.drawing);
  // The Progress queued ahead of Quit was still applied, so events are handled in the order they
  // were sent.
  EXPECT_EQ(text(s.state.label()), texts::label_restarting);
}

TEST(Events, AWorkerThatDiesWithoutAFinalEventLeavesTheLauncherWorking) {
  Shell s;
  s.state.resume({"fennick_7", ticket_hex});
  // Destroying the sender disconnects the job's channel. The state does not take that for a final
  // event, so it stays working until Escape, which ends the launcher as this job has no cancel.
  s.outside.senders.clear();  // the worker is gone
  for (int i = 0; i < 3; ++i) {
    const auto out = s.frame(idle());
    EXPECT_FALSE(out.end);
    EXPECT_TRUE(s.state.working());
  }
  EXPECT_TRUE(s.frame(escape()).end);
}

TEST(Resume, StartsTheUpdateSequenceWithTheTicket) {
  Shell s("--resume");
  s.state.resume({"fennick_7", ticket_hex});
  // The job exists before any frame has run: resume() starts it directly.
  ASSERT_EQ(s.outside.jobs.size(), 1u);
  const auto* resume = std::get_if<updates::Resume>(&s.outside.jobs[0]);
  ASSERT_TRUE(resume);
  EXPECT_EQ(resume->ticket, (updates::GameTicket{"fennick_7", ticket_hex}));
  const auto out = s.frame(idle());
  EXPECT_TRUE(s.state.working());
  EXPECT_FALSE(s.state.can_cancel());
  ASSERT_TRUE(out.drawing->progress);
  EXPECT_EQ(out.drawing->progress->label, texts::label_signing_in);
}

// A launcher that has reached the ready state.
struct ReadyShell : Shell {
  // The Resume job stays in outside.jobs at index 0, so a job started by a later test step is at
  // index 1 and the count is then 2.
  explicit ReadyShell(Clock::time_point since = t0) {
    state.resume({"fennick_7", ticket_hex});
    send(updates::Ready{ready_record(since)});
    // The event is taken from the channel inside a frame, so ready() would still be empty without
    // this one.
    frame(idle());
    EXPECT_TRUE(state.ready());
  }
};

TEST(Frame, PosesTheFigureOnlyWhenItIsShown) {
  // A frame 3 s from now: the look read at start is stale, and the figure moves.
  const auto later = [] {
    // idle() adds its offset to t0, which was taken when the program started. Adding the time
    // passed since then puts the frame 3 s after the real clock, however long earlier tests took.
    app::FrameInput in = idle(Clock::now() - t0 + 3s);
    in.frame_time = 1.0f / 60;
    return in;
  };
  {
    // The session starts now and not at t0, so the later frame is about 3 s into it and far from
    // the expiry.
    ReadyShell s(Clock::now());
    s.frame(later());
    EXPECT_TRUE(s.hub->preview.motion.started);
    EXPECT_EQ(s.hub->preview.motion.heading, -0.24f);
    EXPECT_EQ(s.outside.looks_read, 1);
  }
  for (const char* argument : {"", "--preview-update", "--preview-ready"}) {
    SCOPED_TRACE(argument);
    Shell s(argument);
    s.frame(later());
    // The ready preview draws the ready screen without a ready state, and that is enough for the
    // figure to be posed and the look to be read. The signed-out and updating screens do neither.
    const bool shown = std::string_view(argument) == "--preview-ready";
    EXPECT_EQ(s.hub->preview.motion.started, shown);
    EXPECT_EQ(s.outside.looks_read, shown ? 1 : 0);
  }
}

TEST(ReadyInput, PlayChecksThenStartsTheGameAndEnds) {
  // The centre of Play, two opposite corners and Enter. The corners count as inside, so the button
  // spans x 56 to 344 and y 412 to 460.
  for (const auto& input : {click({200, 436}), click({56, 412}), click({344, 460}), enter()}) {
    ReadyShell s;
    const auto out = s.frame(input);
    EXPECT_TRUE(out.end);
    EXPECT_FALSE(out.drawing);
    EXPECT_EQ(s.outside.verified, 1);
    EXPECT_EQ(s.outside.verified_executable, ready_record().executable);
    EXPECT_EQ(s.outside.verified_expected, ready_record().expected);
    EXPECT_EQ(s.outside.started, 1);
    EXPECT_EQ(s.outside.started_program, ready_record().executable);
    // The ticket is not among the arguments; it reaches the start step as a separate value,
    // checked on the next line.
    EXPECT_EQ(s.outside.started_arguments, (std::vector<std::string>{"--multiplayer", "--ticket-stdin"}));
    EXPECT_EQ(s.outside.started_ticket, ready_record().ticket);
  }
}

TEST(ReadyInput, AFailedPlayStepShowsItsTextAndSignsOut) {
  struct Case {
    const char* name;
    Result<void> verify, start;
    int starts;
  };
  const Case cases[] = {
      {"verify fails", fail(texts::verification_failed), {}, 0},
      {"start fails", {}, fail(texts::could_not_transfer), 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReadyShell s;
    s.outside.verify_result = c.verify;
    s.outside.start_result = c.start;
    const auto out = s.frame(enter());
    EXPECT_FALSE(out.end);
    EXPECT_EQ(s.outside.started, c.starts);
    EXPECT_FALSE(s.state.ready());
    // A Result is true on success, so this picks the error of whichever step failed.
    const char* expected = c.verify ? c.start.error() : c.verify.error();
    EXPECT_EQ(text(s.state.notice()), text(expected));
    // Unlike a successful Play, the failing frame is still drawn, and already as signed out.
    ASSERT_TRUE(out.drawing);
    EXPECT_FALSE(out.drawing->player);
  }
}

TEST(ReadyInput, ClicksOutsidePlayDoNothing) {
  // The clicks lie one pixel past the left, top and bottom edges of Play: 55 against 56, 411
  // against 412 and 461 against 460. The idle frame at 829 s is one second short of the expiry.
  for (const auto& input : {click({55, 436}), click({200, 411}), click({200, 461}), idle(829s)}) {
    ReadyShell s;
    const auto out = s.frame(input);
    EXPECT_FALSE(out.end);
    EXPECT_EQ(s.outside.verified, 0);
    EXPECT_TRUE(s.state.ready());
  }
}

TEST(ReadyInput, LogOutStartsALogoutJobWithTheTicket) {
  // Log out sits in the corner frame: at 2000 x 600 that is x + 1000.
  for (gfx::Vec2 at : {gfx::Vec2{1845, 546}, gfx::Vec2{1965, 580}, gfx::Vec2{1900, 560}}) {
    ReadyShell s;
    app::FrameInput in = click(at);
    in.width = 2000;
    in.height = 600;
    const auto out = s.frame(in);
    EXPECT_FALSE(out.end);
    // The ready record is given up when the logout starts, not when LoggedOut arrives, so Play
    // cannot be used in between.
    EXPECT_FALSE(s.state.ready());
    ASSERT_EQ(s.outside.jobs.size(), 2u);
    const auto* logout = std::get_if<updates::Logout>(&s.outside.jobs[1]);
    ASSERT_TRUE(logout);
    EXPECT_EQ(logout->ticket, ticket_hex);
    EXPECT_EQ(text(s.state.label()), texts::label_logging_out);
    ASSERT_TRUE(out.drawing->progress);
    EXPECT_EQ(out.drawing->progress->label, texts::label_logging_out);
    EXPECT_EQ(s.outside.verified, 0);
  }
  ReadyShell missed;
  // This window is 1000 wide, so nothing is shifted, and x 844 is one pixel left of the button's
  // edge: 1845 - 1000 = 845.
  missed.frame(click({844, 560}));
  EXPECT_TRUE(missed.state.ready());
}

TEST(ReadyInput, LogOutWinsOverTheExpiry) {
  ReadyShell s;
  // At 900 s the session is past its 830 s limit, yet the click still starts the logout, and no
  // expiry notice appears.
  s.frame(click({900, 560}, 900s));
  EXPECT_EQ(s.outside.jobs.size(), 2u);
  EXPECT_EQ(text(s.state.notice()), "");
}

TEST(ReadyInput, TheExpiryBeatsPlayAt830Seconds) {
  ReadyShell s;
  // Enter would play here, but the age is tested first and 830 itself already counts as expired,
  // so neither Play step runs.
  const auto out = s.frame(enter(830s));
  EXPECT_FALSE(out.end);
  EXPECT_EQ(s.outside.verified, 0);
  EXPECT_EQ(s.outside.started, 0);
  EXPECT_FALSE(s.state.ready());
  EXPECT_EQ(text(s.state.notice()), texts::session_expired_log_in);
  EXPECT_EQ(text(out.drawing->notice), texts::session_expired_log_in);
  EXPECT_FALSE(out.drawing->player);

  ReadyShell just_before;  // whole seconds: 829.9 s is still 829
  EXPECT_TRUE(just_before.frame(enter(829900ms)).end);
  EXPECT_EQ(just_before.outside.started, 1);
}

TEST(ReadyInput, TheExpiryRunsWithoutInput) {
  ReadyShell s;
  s.frame(idle(830s));
  EXPECT_FALSE(s.state.ready());
  EXPECT_EQ(text(s.state.notice()), texts::session_expired_log_in);
}

TEST(ReadyInput, InputTheHubTakesIsNotLookedAtAgain) {
  // N opens the news reader: the hub consumes the frame, so Enter does not play and the
  // expiry waits for the next frame.
  ReadyShell s;
  // Three things compete in this frame: N, Enter and an age past 830 s. Only N may have an effect.
  app::FrameInput in = enter(900s);
  in.n = true;
  auto out = s.frame(in);
  EXPECT_TRUE(s.hub->reading);
  EXPECT_FALSE(out.end);
  EXPECT_EQ(s.outside.verified, 0);
  EXPECT_TRUE(s.state.ready());

  // Escape closes the reader instead of the launcher.
  app::FrameInput esc = escape();
  // escape() is stamped t0, so the session's age is back to zero and the expiry does not interfere
  // with the rest of the test.
  out = s.frame(esc);
  EXPECT_FALSE(out.end);
  EXPECT_FALSE(s.hub->reading);

  // Card state: Escape is not the hub's, so it ends the launcher.
  EXPECT_TRUE(s.frame(escape()).end);
}

TEST(ReadyInput, TheHubGetsNoInputUnlessReady) {
  Shell s;
  app::FrameInput in = idle();
  // The same key opens the reader in the ready state; here the frame runs signed out and the hub
  // must not see it.
  in.n = true;
  s.frame(in);
  EXPECT_FALSE(s.hub->reading);
}

TEST(ScreenshotDecisions, ARunWaitsForTheWorldStatusThenSavesAndEnds) {
  const std::pair<const char*, const char*> files[] = {
      {"--preview", "target/launcher.png"},          {"--preview-news", "target/news.png"},
      {"--preview-ready", "target/ready.png"},       {"--preview-error", "target/login-error.png"},
      {"--preview-update", "target/updating.png"},
  };
  for (const auto& [argument, file] : files) {
    SCOPED_TRACE(argument);
    Shell s(argument);
    EXPECT_TRUE(s.state.preview());
    app::FrameInput in = idle();
    // Well under the five-second limit, so the world status is the one thing that can release the
    // picture in the second frame.
    in.time = 0.5;
    auto out = s.frame(in);
    EXPECT_FALSE(out.end);
    EXPECT_EQ(out.screenshot, nullptr);
    s.world(hub::Online{3, 100, 20});
    out = s.frame(in);
    EXPECT_TRUE(out.end);
    ASSERT_NE(out.screenshot, nullptr);
    EXPECT_STREQ(out.screenshot, file);
    EXPECT_TRUE(out.drawing);
  }
}

TEST(ScreenshotDecisions, AnUnansweredStatusWaitsFiveSeconds) {
  Shell s("--preview");
  app::FrameInput in = idle();
  // No world status is sent in this test, so time alone decides: 4.999 still waits, and exactly
  // 5.0 saves.
  in.time = 4.999;
  EXPECT_EQ(s.frame(in).screenshot, nullptr);
  in.time = 5.0;
  EXPECT_STREQ(s.frame(in).screenshot, "target/launcher.png");
}

TEST(ScreenshotDecisions, PreviewfooSavesNothingAndKeepsRunning) {
  Shell s("--previewfoo");
  EXPECT_TRUE(s.state.preview());
  app::FrameInput in = idle();
  // The times go below, onto and past the five-second limit, and a world status follows, so
  // neither trigger makes this argument save or end.
  for (double t : {0.5, 5.0, 6.0}) {
    in.time = t;
    const auto out = s.frame(in);
    EXPECT_EQ(out.screenshot, nullptr);
    EXPECT_FALSE(out.end);
  }
  s.world(hub::Unreachable{});
  EXPECT_EQ(s.frame(in).screenshot, nullptr);
  // It is a normal launcher: Enter signs in.
  s.frame(enter());
  EXPECT_EQ(login_started(s), false);
}

TEST(ScreenshotDecisions, OverridesChangeOnlyWhatIsDrawn) {
  {
    Shell s("--preview-error");
    const auto out = s.frame(idle());
    EXPECT_EQ(text(out.drawing->notice), texts::signin_timed_out);
    // The notice is replaced in the drawing alone; the state keeps its own empty one, so a preview
    // cannot alter later decisions.
    EXPECT_EQ(text(s.state.notice()), "");
  }
  {
    Shell s("--preview-update");
    const auto out = s.frame(idle());
    ASSERT_TRUE(out.drawing->progress);
    EXPECT_EQ(out.drawing->progress->label, texts::label_downloading_game);
    EXPECT_FLOAT_EQ(out.drawing->progress->fraction, 0.64f);
    // Progress is drawn although no job runs, so working() must not be inferred from the drawing.
    EXPECT_FALSE(s.state.working());
  }
  for (const char* argument : {"--preview-ready", "--preview-news"}) {
    Shell s(argument);
    const auto out = s.frame(idle());
    ASSERT_TRUE(out.drawing->player);
    EXPECT_EQ(out.drawing->player->name, "fennick");
    EXPECT_EQ(out.drawing->player->version, "0.1.19");
    EXPECT_FALSE(s.state.ready());
    // Both arguments draw the same player; what sets the news run apart is that it opens the
    // reader in the hub.
    EXPECT_EQ(s.hub->reading, std::string_view(argument) == "--preview-news");
  }
  {
    // The plain preview overrides nothing, which makes it the baseline for the cases above.
    Shell s("--preview");
    const auto out = s.frame(idle());
    EXPECT_EQ(text(out.drawing->notice), "");
    EXPECT_FALSE(out.drawing->progress);
    EXPECT_FALSE(out.drawing->player);
    EXPECT_FALSE(s.hub->reading);
  }
}

TEST(Frame, AppliesHubUpdatesAndLaysOutEveryFrame) {
  Shell s;
  s.world(hub::Maintenance{});
  app::FrameInput in = idle();
  in.width = 2000;
  in.height = 1200;
  in.mouse = {300, 50};
  const auto out = s.frame(in);
  EXPECT_TRUE(std::holds_alternative<hub::Maintenance>(s.hub->world));
  ASSERT_TRUE(out.drawing);
  // 2000 / 1000 and 1200 / 600 both give 2. The mouse at (300, 50) is therefore (150, 25) in panel
  // units, while the drawing's mouse stays in window pixels at 300.
  EXPECT_EQ(out.drawing->geometry.canvas.scale, 2);
  EXPECT_EQ(out.drawing->geometry.figure.x, 1226);
  EXPECT_EQ(out.drawing->panel_point.x, 150);
  EXPECT_EQ(out.drawing->panel_point.y, 25);
  EXPECT_EQ(out.drawing->mouse.x, 300);
}

}  // namespace
