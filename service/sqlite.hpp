#pragma once
// A thin layer over SQLite for the service's own database: one connection, statements with bound
// parameters only, and write transactions that take the write lock at once. Failures throw
// sql::Error; its message never holds a bound value.
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace service::sql {

struct Error : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Connection {
 public:
  // Opens (creating when missing) the file in WAL mode with a busy timeout, so that several
  // processes can share it.
  explicit Connection(const std::filesystem::path& file);
  ~Connection();
  Connection(Connection&& other) noexcept;
  Connection& operator=(Connection&&) = delete;
  Connection(const Connection&) = delete;

  // Statements without parameters (schema, pragmas, BEGIN and COMMIT).
  void exec(const char* sql);
  sqlite3* handle() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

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
  bool step();
  void run() {
    while (step()) {
    }
  }
  std::string text(int column) const;
  std::int64_t number(int column) const;

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

// BEGIN IMMEDIATE on construction: the write lock is taken before anything is read, so two
// processes never both read a row that one of them is about to spend. Rolled back unless
// committed.
class WriteTransaction {
 public:
  explicit WriteTransaction(Connection& connection);
  ~WriteTransaction();
  WriteTransaction(const WriteTransaction&) = delete;
  WriteTransaction& operator=(const WriteTransaction&) = delete;
  void commit();

 private:
  Connection& connection_;
  bool open_ = true;
};

}  // namespace service::sql
