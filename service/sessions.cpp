/*
 * Keeps sign-in codes and tickets as database rows keyed by digest. A player moves from one to the
 * other: issue_code inserts a code row, exchange deletes it and inserts a ticket row, and check
 * and revoke work on the ticket row. The caller gets the plain secret, the table its SHA-256.
 * Database work runs under mutex_, so redeem and state_of expect the caller to hold it. Database
 * errors go to stderr and reach the caller as an empty result, Failed or Unavailable.
 */
#include "service/sessions.hpp"

#include <array>
#include <cerrno>
#include <cstdio>

#include "platform/crypto.hpp"

namespace service {
namespace {

std::optional<std::string> random_hex() {
  std::array<std::uint8_t, 32> bytes{};
  if (!crypto::random_bytes(bytes)) return std::nullopt;
  return crypto::hex(bytes);
}

// Codes and tickets are looked up by their digest; the database never holds one that works.
std::string digest(const std::string& secret) { return crypto::sha256_hex(std::string_view(secret)); }

std::int64_t ms(std::chrono::seconds s) { return std::chrono::duration_cast<std::chrono::milliseconds>(s).count(); }

void report(const std::string& failure) {
  std::fprintf(stderr, "%s: sessions: %s\n", program_invocation_short_name, failure.c_str());
}

}  // namespace

// failures_ gets its clock from the member now_, as the parameter has been moved from; now_ must
// therefore stay declared before failures_.
Sessions::Sessions(sql::Connection db, Lifetimes lifetimes, std::function<Clock::time_point()> now)
    : lifetimes_(lifetimes),
      now_(std::move(now)),
      failures_(exchange_pace, now_),
      db_(std::move(db)) {}

std::int64_t Sessions::now_ms() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(now_().time_since_epoch()).count();
}

std::optional<std::string> Sessions::issue_code(const std::string& username, std::uint16_t port,
                                                const std::string& challenge) {
  auto code = random_hex();
  if (!code) return std::nullopt;
  auto stored = [&]() -> Result<void, std::string> {
    std::lock_guard lock(mutex_);
    std::int64_t now = now_ms();
    // Spent codes go at once; ended tickets are remembered for one more lifetime so that their
    // holders hear "ended" (403) rather than "unknown" (401).
    TRY(sql::Statement(db_, "DELETE FROM codes WHERE expires <= ?1").bind(1, now).run());
    // With 12-hour tickets, one issued at hour 0 ends at hour 12 and its row goes at the first
    // issue_code from hour 24 on, when 12 <= 24 - 12.
    TRY(sql::Statement(db_, "DELETE FROM tickets WHERE expires <= ?1").bind(1, now - ms(lifetimes_.ticket)).run());
    return sql::Statement(db_,
                          "INSERT INTO codes (digest, username, port, challenge, expires) VALUES (?1, ?2, ?3, ?4, ?5)")
        .bind(1, digest(*code))
        .bind(2, username)
        .bind(3, std::int64_t{port})
        .bind(4, challenge)
        .bind(5, now + ms(lifetimes_.code))
        .run();
  }();
  if (!stored) {
    report(stored.error());
    return std::nullopt;
  }
  return code;
}

ExchangeResult Sessions::exchange(const std::string& client, const std::string& code, std::uint16_t port,
                                  const std::string& verifier) {
  // A client that is being slowed down is turned away before the database is touched.
  if (auto ready = failures_.ready(client); !ready) return {Exchange::TooMany, {}, ready.retry_after};
  // This is the S256 method of PKCE: the hashed verifier must equal the challenge that was stored
  // with the code.
  std::string challenge = crypto::base64url(crypto::sha256(crypto::bytes_of(verifier)));
  std::unique_lock lock(mutex_);
  auto redeemed = redeem(code, port, challenge, now_ms());
  lock.unlock();
  // The outer Result fails on a database error, while the inner optional is empty when the code is
  // refused. Only a refusal counts against the client; a Failed is not its doing.
  if (!redeemed) {
    report(redeemed.error());
    return {Exchange::Failed, {}};
  }
  if (!*redeemed) {
    failures_.count(client);
    return {Exchange::Refused, {}};
  }
  return **redeemed;
}

// One write transaction: the code is deleted and its ticket made together, and no other
// process can take the same code in between.
Result<std::optional<ExchangeResult>, std::string> Sessions::redeem(const std::string& code, std::uint16_t port,
                                                                    const std::string& challenge, std::int64_t now) {
  using Redeemed = std::optional<ExchangeResult>;
  auto transaction = TRY(sql::WriteTransaction::begin(db_));
  std::string username, bound_challenge;
  std::int64_t bound_port = 0, expires = 0;
  {
    // Finding and removing the code is one statement, so an unknown or already spent code simply
    // yields no row.
    sql::Statement take(db_, "DELETE FROM codes WHERE digest = ?1 RETURNING username, port, challenge, expires");
    take.bind(1, digest(code));
    const bool found = TRY(take.step());
    if (!found) return Redeemed();
    username = take.text(0);
    bound_port = take.number(1);
    bound_challenge = take.text(2);
    expires = take.number(3);
    // Steps the DELETE to its end, and the closing brace finalizes it; SQLite refuses to commit
    // while a writing statement is unfinished.
    TRY(take.run());
  }
  // The expiry moment itself is too late: with a 120 s lifetime, a code issued at 0 ms works at
  // 119999 and is refused at 120000.
  if (now >= expires || bound_port != port || bound_challenge != challenge) {
    // Commits even though the answer is a refusal; a rollback would bring the row back and allow
    // another guess at the same code.
    TRY(transaction.commit());
    return Redeemed();
  }
  auto ticket = random_hex();
  if (!ticket) return Redeemed(ExchangeResult{Exchange::Failed, {}});
  TRY(sql::Statement(db_, "INSERT INTO tickets (digest, username, expires) VALUES (?1, ?2, ?3)")
          .bind(1, digest(*ticket))
          .bind(2, username)
          .bind(3, now + ms(lifetimes_.ticket))
          .run());
  TRY(transaction.commit());
  return Redeemed(ExchangeResult{Exchange::Granted, Ticket{username, *ticket}});
}

// Counts the request only if the client was still admitted, so requests made during a slowdown are
// not added to it.
Admission Sessions::refuse(const std::string& client) {
  Admission ready = failures_.ready(client);
  if (ready) failures_.count(client);
  return ready;
}

TicketState Sessions::check(const std::string& ticket) {
  std::unique_lock lock(mutex_);
  auto state = state_of(ticket, now_ms());
  lock.unlock();
  if (!state) {
    report(state.error());
    return TicketState::Unavailable;
  }
  return *state;
}

TicketState Sessions::revoke(const std::string& ticket) {
  std::unique_lock lock(mutex_);
  // Reading the state and setting the flag share one write transaction, so no other process can
  // change the ticket in between. Unknown and ended tickets are left as they are.
  auto before = [&]() -> Result<TicketState, std::string> {
    auto transaction = TRY(sql::WriteTransaction::begin(db_));
    const TicketState state = TRY(state_of(ticket, now_ms()));
    if (state == TicketState::Valid)
      TRY(sql::Statement(db_, "UPDATE tickets SET revoked = 1 WHERE digest = ?1").bind(1, digest(ticket)).run());
    TRY(transaction.commit());
    return state;
  }();
  lock.unlock();
  if (!before) {
    report(before.error());
    return TicketState::Unavailable;
  }
  return *before;
}

Result<TicketState, std::string> Sessions::state_of(const std::string& ticket, std::int64_t now) {
  sql::Statement find(db_, "SELECT expires, revoked FROM tickets WHERE digest = ?1");
  find.bind(1, digest(ticket));
  const bool found = TRY(find.step());
  if (!found) return TicketState::Unknown;
  // Column 1 is the revoked flag, column 0 the expiry. A revoked row stays in the table, which is
  // why its holder gets Ended and not Unknown.
  return find.number(1) != 0 || now >= find.number(0) ? TicketState::Ended : TicketState::Valid;
}

}  // namespace service
