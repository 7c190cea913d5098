/*
 * Holds the wording as constant character arrays, grouped by where the player meets it. Most can
 * be shown as they stand; those with "{}" are patterns whose values go in by position, as
 * screen::fill does it. The number and order of the pairs are therefore a contract with the code
 * that fills them: a pair too many would appear on screen as braces, and two pairs swapped in
 * meaning would show the wrong values without any error.
 */
#pragma once
// Every sentence the player can read, in one place. Operations return these pointers unchanged;
// each text is one inline array, so it has one address in the whole program;
// nothing formats an error.

namespace texts {

// Errors shown as the notice line.
inline constexpr char check_permissions[] = "Check permissions and free space.";
inline constexpr char verification_failed[] = "Release verification failed.";
inline constexpr char update_unreachable[] = "Cannot reach the update service.";
// Close in wording to session_expired_log_in but a separate array, so the two differ by address as
// well as by text.
inline constexpr char session_expired_sign_in[] = "Session expired. Sign in again.";
inline constexpr char release_unavailable[] = "Release unavailable. Try again.";
inline constexpr char download_interrupted[] = "Download interrupted. Try again.";
inline constexpr char app_update_pending[] = "App update pending. Check Applications permissions.";
inline constexpr char game_folder_in_use[] = "Game folder already in use.";
inline constexpr char could_not_start[] = "Could not start the update.";
inline constexpr char could_not_transfer[] = "Could not transfer the session.";
inline constexpr char session_expired_log_in[] = "Session expired. Please log in.";
// Length costs legibility: notice_size tries 13, 12 and 11 for a width of 288 units and then
// settles for 10, whether or not the text fits.
inline constexpr char release_out_of_date[] = "Release information is out of date. Try again later.";

// Sign-in.
inline constexpr char no_local_port[] = "Cannot open a local sign-in port.";
inline constexpr char signin_unreachable[] = "Cannot reach the sign-in service.";
inline constexpr char unable_to_start_signin[] = "Unable to start sign-in.";
inline constexpr char no_browser[] = "Could not open your web browser.";
inline constexpr char signin_timed_out[] = "Sign-in timed out. Try again.";
inline constexpr char signin_cancelled[] = "Sign-in cancelled.";
inline constexpr char signin_expired[] = "Sign-in expired. Please try again.";
inline constexpr char too_many_attempts[] = "Too many attempts. Wait a minute.";
inline constexpr char signin_unavailable[] = "Sign-in service unavailable.";
inline constexpr char log_out_in_browser[] = "Log out in your browser too.";

// The loopback answer pages.
inline constexpr char page_invalid_request[] = "Invalid sign-in request.";
inline constexpr char page_signin_failed[] = "Sign-in failed. Try again from the launcher.";
inline constexpr char page_signed_in[] = "You're signed in. Return to the launcher and close this tab.";

// Progress labels.
inline constexpr char label_signing_in[] = "Signing in";
// Names the key that cancels, so this wording and the key handling have to change together.
inline constexpr char label_finish_in_browser[] = "Finish in browser (Esc to cancel)";
inline constexpr char label_cancelling[] = "Cancelling sign-in";
inline constexpr char label_logging_out[] = "Logging out";
inline constexpr char label_checking_updates[] = "Checking for updates";
inline constexpr char label_installing_launcher[] = "Installing Quillmere Launcher";
inline constexpr char label_restarting[] = "Restarting launcher";
inline constexpr char label_verifying_game[] = "Verifying game files";
inline constexpr char label_updating_launcher[] = "Updating launcher";
inline constexpr char label_downloading_quillmere[] = "Downloading Quillmere";
inline constexpr char label_downloading_launcher_app[] = "Downloading launcher app";
inline constexpr char label_installing_launcher_app[] = "Installing launcher app";
inline constexpr char label_downloading_game[] = "Downloading game";
// A download's pace under its progress bar: "6.8 MB/s, 14 s left".
inline constexpr char pace[] = "{}, {} left";
// The speed and time patterns carry their own units, so a finished "6.8 MB/s" and "14 s" fit into
// pace as its two values.
inline constexpr char speed_kb[] = "{} KB/s";
inline constexpr char speed_mb[] = "{} MB/s";
inline constexpr char time_seconds[] = "{} s";
inline constexpr char time_minutes[] = "{} min";
// Takes two values, hours before minutes: 1 and 5 give "1 h 5 min".
inline constexpr char time_hours[] = "{} h {} min";

// Screen texts (buttons, headings, world status) follow below.

// The launcher screen. "{}" marks where a value is filled in.
inline constexpr char welcome[] = "Welcome, wizard";
inline constexpr char continue_in_browser[] = "Continue in your web browser";
// Button labels may be reworded freely in length: theme::button scales down a label that is wider
// than its free space.
inline constexpr char log_in_button[] = "Log in to Quillmere";
inline constexpr char create_account_button[] = "Create an account";
// The capitals are part of the text; the drawing helpers do not change case.
inline constexpr char latest_news[] = "LATEST NEWS";
// Position first, then the count. The reader passes selected + 1, so the third of seven stories
// shows "3 / 7".
inline constexpr char pager[] = "{} / {}";
inline constexpr char read_patch_notes[] = "Read patch notes";
inline constexpr char play_button[] = "Play";
inline constexpr char log_out_button[] = "Log out";
inline constexpr char previous_button[] = "Previous";
inline constexpr char next_button[] = "Next";
// One value only; the slash and the spaces around it are literal, unlike the pairs on both sides
// of the pager's slash.
inline constexpr char game_up_to_date[] = "Game v{}    /    Up to date";
inline constexpr char drag_to_rotate[] = "Drag to rotate";
// Only the build number is filled in: build 42 reads "Launcher v1.0.42". The leading "1.0" is
// fixed here and changes only by editing this text.
inline constexpr char launcher_version[] = "Launcher v1.0.{}";
inline constexpr char world_checking[] = "Checking world status...";
inline constexpr char world_online[] = "World online";
// Replaces world_online as soon as the player count reaches the capacity.
inline constexpr char world_full[] = "World full";
inline constexpr char world_maintenance[] = "World under maintenance";
// The fallback of world_line, so it has to suit every state that has no line of its own.
inline constexpr char world_unreachable[] = "World offline or unreachable";
// Players before capacity: 120 and 500 give "120/500 players".
inline constexpr char world_players[] = "{}/{} players";
// Shown after the player count, and only while the world is online.
inline constexpr char world_latency[] = "{} ms";

}  // namespace texts
