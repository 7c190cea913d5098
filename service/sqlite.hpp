#pragma once
// A thin layer over SQLite for the service's own database: one connection, statements with bound
// parameters only, and write transactions that take the write lock at once. Failures are results
// whose sentence never holds a bound value.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/result.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace service::sql {

class Connection {
 public:
  // Opens (creating when missing) the file in WAL mode with a busy timeout, so that several
  // processes can share it.
  static Result<Connection, std::string> open(const std::filesystem::path& file);
  ~Connection();
  Connection(Connection&& other) noexcept;
  Connection& operator=(Connection&&) = delete;
  Connection(const Connection&) = delete;

  // Statements without parameters (schema, pragmas, BEGIN and COMMIT).
  Result<void, std::string> exec(const char* sql);
  sqlite3* handle() const { return db_; }

 private:
  explicit Connection(sqlite3* db) : db_(db) {}
  sqlite3* db_ = nullptr;
};

// A failure to prepare or to bind is kept and answered by the next step, so that a statement
// reads as one chain: `TRY(Statement(db, "...").bind(1, x).run());`.
class Statement {
 public:
  Statement(Connection& connection, const char* sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Parameters are numbered from 1, as in the SQL text.
  Statement& bind(int index, std::string_view text);
  Statement& bind(int index, std::int64_t number);
  // True while a row is ready.
  Result<bool, std::string> step();
  Result<void, std::string> run();
  std::string text(int column) const;
  std::int64_t number(int column) const;

 private:
  void keep_failure(const char* what);

  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
  std::string failure_;  // the first failure, empty while there is none
};

// BEGIN IMMEDIATE when it begins: the write lock is taken before anything is read, so two
// processes never both read a row that one of them is about to spend. Rolled back unless
// committed.
class WriteTransaction {
 public:
  static Result<WriteTransaction, std::string> begin(Connection& connection);
  ~WriteTransaction();
  WriteTransaction(WriteTransaction&& other) noexcept;
  WriteTransaction& operator=(WriteTransaction&&) = delete;
  WriteTransaction(const WriteTransaction&) = delete;
  Result<void, std::string> commit();

 private:
  explicit WriteTransaction(Connection& connection) : connection_(&connection) {}
  Connection* connection_;
  bool open_ = true;
};

}  // namespace service::sql
