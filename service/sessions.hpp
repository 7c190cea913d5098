#pragma once
// One-time sign-in codes and the tickets they are exchanged for, kept in the players' database so
// that players stay signed in across restarts and several service processes can share them.
// Thread-safe.
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "service/attempt_limit.hpp"
#include "service/sqlite.hpp"

namespace service {

struct Lifetimes {
  std::chrono::seconds code{120};
  std::chrono::seconds ticket{12 * 3600};
};

// Bad exchanges from one client address before it is slowed down, and how.
inline constexpr Pace exchange_pace{5, std::chrono::seconds(1), std::chrono::seconds(60), std::chrono::minutes(15)};

struct Ticket {
  std::string username;
  std::string ticket;  // 64 lower-case hex digits
};

enum class Exchange { Granted, Refused, TooMany, Failed };
struct ExchangeResult {
  Exchange outcome;
  Ticket ticket;                     // when Granted
  std::chrono::seconds retry_after{};  // when TooMany
};

// Unknown: never issued (or long forgotten). Ended: expired or revoked. Unavailable: the
// database could not answer.
enum class TicketState { Valid, Unknown, Ended, Unavailable };

class Sessions {
 public:
  Sessions(sql::Connection db, Lifetimes lifetimes, std::function<Clock::time_point()> now = Clock::now);

  // A fresh 64-hex code for a signed-in player, bound to the loopback port and the PKCE challenge;
  // nothing when the random source or the database fails.
  std::optional<std::string> issue_code(const std::string& username, std::uint16_t port, const std::string& challenge);

  // Trades a code for a ticket. A code is spent by its first presentation, whatever the outcome,
  // also when another process holds the same database; Refused and malformed requests (see
  // refuse) count against the client.
  ExchangeResult exchange(const std::string& client, const std::string& code, std::uint16_t port,
                          const std::string& verifier);
  // Records a bad exchange that never reached a code (a malformed body); not admitted when the
  // client is already being slowed down.
  Admission refuse(const std::string& client);

  TicketState check(const std::string& ticket);
  // Ends a valid ticket at once; the state it had before.
  TicketState revoke(const std::string& ticket);

 private:
  // Nothing when the code is refused.
  Result<std::optional<ExchangeResult>, std::string> redeem(const std::string& code, std::uint16_t port,
                                                            const std::string& challenge, std::int64_t now);
  Result<TicketState, std::string> state_of(const std::string& ticket, std::int64_t now);
  std::int64_t now_ms() const;

  Lifetimes lifetimes_;
  std::function<Clock::time_point()> now_;
  AttemptLimit failures_;
  std::mutex mutex_;
  sql::Connection db_;
};

}  // namespace service
