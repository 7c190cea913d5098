#pragma once
// One-time sign-in codes and the tickets they are exchanged for, kept in memory. Thread-safe.
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace service {

using Clock = std::chrono::steady_clock;

struct Lifetimes {
  std::chrono::seconds code{120};
  std::chrono::seconds ticket{12 * 3600};
};

// Bad exchanges from one client within a minute before it is turned away.
inline constexpr int exchange_attempts = 5;
inline constexpr std::chrono::seconds attempt_window{60};

struct Ticket {
  std::string username;
  std::string ticket;  // 64 lower-case hex digits
};

enum class Exchange { Granted, Refused, TooMany, Failed };
struct ExchangeResult {
  Exchange outcome;
  Ticket ticket;  // when Granted
};

// Unknown: never issued (or long forgotten). Ended: expired or revoked.
enum class TicketState { Valid, Unknown, Ended };

class Sessions {
 public:
  explicit Sessions(Lifetimes lifetimes, std::function<Clock::time_point()> now = Clock::now);

  // A fresh 64-hex code for a signed-in player, bound to the loopback port and the PKCE challenge;
  // nothing when the random source fails.
  std::optional<std::string> issue_code(const std::string& username, std::uint16_t port, const std::string& challenge);

  // Trades a code for a ticket. A code is spent by its first presentation, whatever the outcome;
  // Refused and malformed requests (see refuse) count against the client.
  ExchangeResult exchange(const std::string& client, const std::string& code, std::uint16_t port,
                          const std::string& verifier);
  // Records a bad exchange that never reached a code (a malformed body); true when the client
  // has already made too many.
  bool refuse(const std::string& client);

  TicketState check(const std::string& ticket);
  // Ends a valid ticket at once; the state it had before.
  TicketState revoke(const std::string& ticket);

 private:
  struct Grant {
    std::string username;
    std::uint16_t port;
    std::string challenge;
    Clock::time_point expires;
  };
  struct Issued {
    std::string username;
    Clock::time_point expires;
    bool revoked = false;
  };

  bool too_many(const std::string& client, Clock::time_point now);
  void count_failure(const std::string& client, Clock::time_point now);
  TicketState state_of(const Issued& issued, Clock::time_point now) const;
  void forget_old(Clock::time_point now);

  Lifetimes lifetimes_;
  std::function<Clock::time_point()> now_;
  std::mutex mutex_;
  std::map<std::string, Grant> codes_;
  std::map<std::string, Issued> tickets_;
  std::map<std::string, std::deque<Clock::time_point>> failures_;
};

}  // namespace service
