#pragma once
// The messages of a job: the request moved into the worker, the events it sends back, and the
// record that lets the player press Play.
#include <chrono>
#include <filesystem>
#include <string>
#include <variant>

#include "platform/channel.hpp"
#include "quillmere/wire/wire.hpp"
#include "updates/artifact.hpp"

namespace updates {

using quillmere::wire::GameTicket;

// Browser sign-in (the account page when create_account), then the update sequence.
struct Login {
  channel::Receiver<std::monostate> cancel;
  bool create_account = false;
};
// Revoke the ticket on the service.
struct Logout {
  std::string ticket;
};
// The update sequence with a ticket handed over on standard input.
struct Resume {
  GameTicket ticket;
};
using Input = std::variant<Login, Logout, Resume>;

// Everything the window task needs to start the game.
struct Ready {
  GameTicket ticket;
  std::string version;
  std::filesystem::path executable;
  Artifact expected;  // the release's mac_game.executable, checked again just before Play
  std::chrono::steady_clock::time_point since;
};

struct Progress {
  const char* label;
  float fraction;  // 0..1
  // For a download: its speed lately (bytes per second) and the seconds it has left at that
  // speed; 0 and negative while not known.
  double bytes_per_second = 0;
  double seconds_left = -1;
};
struct Failed {
  const char* text;
};
struct Activate {};
struct Notice {
  const char* text;
};
struct LoggedOut {};
struct Quit {};

// A struct rather than an alias so that headers can name Events before this one is included.
struct Event : std::variant<Progress, Failed, Activate, Notice, LoggedOut, Quit, Ready> {
  using variant::variant;
};

// Failed, LoggedOut, Quit and Ready end a job; the others come before them.
inline bool is_final(const Event& event) {
  return std::holds_alternative<Failed>(event) || std::holds_alternative<LoggedOut>(event) ||
         std::holds_alternative<Quit>(event) || std::holds_alternative<Ready>(event);
}

}  // namespace updates
