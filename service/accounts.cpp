/*
 * Stores scrypt password hashes in SQLite and checks passwords against them. One mutex guards the
 * connection for all threads, while the slow hashing and comparing run outside it. Database errors
 * go to stderr and come back as Failed, so callers can tell them from a taken name or a wrong
 * password.
 */
#include "service/accounts.hpp"

#include <cerrno>
#include <cstdio>
#include <optional>

#include <sqlite3.h>

namespace service {
namespace {

// Compared against when the account does not exist, so both paths do the same scrypt work.
const PasswordHash& decoy() {
  static const PasswordHash hash = hash_password("no such account").value_or(PasswordHash{});
  return hash;
}

void report(const std::string& failure) {
  std::fprintf(stderr, "%s: accounts: %s\n", program_invocation_short_name, failure.c_str());
}

}  // namespace

Accounts::Accounts(sql::Connection db) : db_(std::move(db)) {}

Added Accounts::add(const std::string& username, const std::string& password) {
  auto hash = hash_password(password);
  return hash ? add_hashed(username, *hash) : Added::Failed;
}

Added Accounts::add_hashed(const std::string& username, const PasswordHash& hash) {
  std::unique_lock lock(mutex_);
  sql::Statement insert(db_,
                        "INSERT INTO accounts (username, n, r, p, salt, hash) VALUES (?1, ?2, ?3, ?4, ?5, ?6)"
                        " ON CONFLICT (username) DO NOTHING");
  auto inserted = insert.bind(1, username)
                      .bind(2, static_cast<std::int64_t>(hash.n))
                      .bind(3, static_cast<std::int64_t>(hash.r))
                      .bind(4, static_cast<std::int64_t>(hash.p))
                      .bind(5, hash.salt)
                      .bind(6, hash.hash)
                      .run();
  // Read under the lock, since another thread's insert on this connection would change the count.
  // A name already present succeeds with 0 changed rows and so becomes Taken; after a failed run
  // the count could be that of an earlier statement.
  const bool added = inserted && sqlite3_changes(db_.handle()) == 1;
  lock.unlock();
  if (!inserted) {
    report(inserted.error());
    return Added::Failed;
  }
  return added ? Added::Ok : Added::Taken;
}

Checked Accounts::check(const std::string& username, const std::string& password) {
  // Gives an error, an empty optional for an unknown name, or the stored hash; leaving the lambda
  // releases the mutex.
  auto stored = [&]() -> Result<std::optional<PasswordHash>, std::string> {
    std::lock_guard lock(mutex_);
    sql::Statement find(db_, "SELECT n, r, p, salt, hash FROM accounts WHERE username = ?1");
    find.bind(1, username);
    const bool found = TRY(find.step());
    if (!found) return std::optional<PasswordHash>();
    auto cost = [&](int column) { return static_cast<std::uint64_t>(find.number(column)); };
    return PasswordHash{cost(0), cost(1), cost(2), find.text(3), find.text(4)};
  }();
  if (!stored) {
    report(stored.error());
    return Checked::Failed;
  }
  // Outside the lock: scrypt takes a while and other players sign in meanwhile.
  bool matches = password_matches(*stored ? **stored : decoy(), password);
  // The account must exist as well: the password "no such account" can match the decoy and still
  // gives Mismatch, the same answer as a wrong password.
  return *stored && matches ? Checked::Match : Checked::Mismatch;
}

}  // namespace service
