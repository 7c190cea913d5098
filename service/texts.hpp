#pragma once
// Every sentence the development game service shows: the pages of its sign-in web site and the
// stand-in game's greeting window.

namespace service::texts {

// The sign-in web site (pages in the player's browser).
inline constexpr char site_login_heading[] = "Sign in to Quillmere";
inline constexpr char site_register_heading[] = "Create your Quillmere account";
inline constexpr char site_username_label[] = "User name";
inline constexpr char site_password_label[] = "Password";
inline constexpr char site_login_button[] = "Sign in";
inline constexpr char site_register_button[] = "Create account";
inline constexpr char site_to_register[] = "New here? Create an account.";
inline constexpr char site_to_login[] = "Already have an account? Sign in.";
inline constexpr char site_invalid_link[] = "This sign-in link is not valid. Start again from the launcher.";
inline constexpr char site_wrong_password[] = "Wrong user name or password.";
inline constexpr char site_bad_username[] = "Choose a user name of 1 to 20 letters, digits or underscores.";
inline constexpr char site_bad_password[] = "Choose a password of 8 to 256 characters.";
inline constexpr char site_name_taken[] = "That user name is taken.";
inline constexpr char site_unavailable[] = "Sign-in is unavailable right now. Try again later.";
inline constexpr char site_not_found[] = "There is nothing here.";

// The stand-in game's greeting window.
inline constexpr char game_welcome[] = "Welcome, ";  // followed by the player's name
inline constexpr char game_leave_hint[] = "Press Esc to leave the game.";

}  // namespace service::texts
