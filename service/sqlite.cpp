/*
 * Wraps SQLite connections, statements and write transactions so that destructors release them and
 * errors come back as text in a Result. A Statement keeps its first failure from preparing or
 * binding and hands it out at step or run, which lets bind calls be chained unchecked. Statements
 * and transactions only point to the connection, so it must outlive them.
 */
#include "service/sqlite.hpp"

#include <sqlite3.h>

#include <utility>

namespace service::sql {
namespace {

// Long enough for another process's write transaction, short enough to answer a request.
constexpr int busy_timeout_ms = 5000;

// The text describes the latest call on this handle, so it must be fetched before another call is
// made.
std::string failure(sqlite3* db, const char* what) {
  return std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
}

}  // namespace

Result<Connection, std::string> Connection::open(const std::filesystem::path& file) {
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, flags, nullptr) != SQLITE_OK) {
    std::string message = "cannot open " + file.string() + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
    // A failed open can still leave a handle that needs closing, and closing null does nothing.
    // The message is built first because its text belongs to the handle.
    sqlite3_close(db);
    return fail(std::move(message));
  }
  Connection connection(db);  // closes the file on every way out below
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, busy_timeout_ms);
  {
    Statement wal(connection, "PRAGMA journal_mode=WAL");
    const bool row = TRY(wal.step());
    if (!row || wal.text(0) != "wal") return fail(file.string() + " cannot be used in WAL mode");
  }
  // SQLite keeps this setting per connection, so it is made at every open.
  TRY(connection.exec("PRAGMA foreign_keys=ON"));
  return connection;
}

Connection::~Connection() {
  if (db_) sqlite3_close(db_);
}

Connection::Connection(Connection&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}

Result<void, std::string> Connection::exec(const char* sql) {
  if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) return fail(failure(db_, sql));
  return {};
}

Statement::Statement(Connection& connection, const char* sql) : db_(connection.handle()) {
  // On failure stmt_ is left null, which sqlite3_finalize accepts in the destructor.
  if (sqlite3_prepare_v2(db_, sql, -1, &stmt_, nullptr) != SQLITE_OK) keep_failure("cannot prepare a statement");
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

void Statement::keep_failure(const char* what) {
  if (failure_.empty()) failure_ = failure(db_, what);
}

// SQLITE_TRANSIENT makes SQLite copy the text, so a temporary such as a digest may be gone before
// step runs.
Statement& Statement::bind(int index, std::string_view text) {
  if (failure_.empty() &&
      sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) != SQLITE_OK)
    keep_failure("cannot bind a value");
  return *this;
}

Statement& Statement::bind(int index, std::int64_t number) {
  if (failure_.empty() && sqlite3_bind_int64(stmt_, index, number) != SQLITE_OK) keep_failure("cannot bind a value");
  return *this;
}

Result<bool, std::string> Statement::step() {
  if (!failure_.empty()) return fail(failure_);
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  return fail(failure(db_, "a statement failed"));
}

Result<void, std::string> Statement::run() {
  while (TRY(step())) {
  }
  return {};
}

// SQL NULL becomes an empty string. The text is asked for before its size because fetching it may
// convert the value and change the byte count.
std::string Statement::text(int column) const {
  auto bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
  return bytes ? std::string(bytes, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))) : std::string();
}

std::int64_t Statement::number(int column) const { return sqlite3_column_int64(stmt_, column); }

// IMMEDIATE takes the write lock at once, waiting up to the busy timeout, so what the transaction
// reads cannot be changed by another writer before it writes.
Result<WriteTransaction, std::string> WriteTransaction::begin(Connection& connection) {
  TRY(connection.exec("BEGIN IMMEDIATE"));
  return WriteTransaction(connection);
}

WriteTransaction::WriteTransaction(WriteTransaction&& other) noexcept
    : connection_(other.connection_), open_(std::exchange(other.open_, false)) {}

WriteTransaction::~WriteTransaction() {
  if (open_) sqlite3_exec(connection_->handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

Result<void, std::string> WriteTransaction::commit() {
  TRY(connection_->exec("COMMIT"));
  // Cleared only after COMMIT succeeds; after a failed one the destructor still rolls back.
  open_ = false;
  return {};
}

}  // namespace service::sql
