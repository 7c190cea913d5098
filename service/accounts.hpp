#pragma once
// The players' accounts with their scrypt password hashes, in the players' database. Thread-safe;
// several processes may share the database.
#include <mutex>
#include <string>

#include "service/password.hpp"
#include "service/sqlite.hpp"

namespace service {

enum class Added { Ok, Taken, Failed };
enum class Checked { Match, Mismatch, Failed };

class Accounts {
 public:
  explicit Accounts(sql::Connection db);

  Added add(const std::string& username, const std::string& password);
  // An account whose hash was made elsewhere (an imported accounts file).
  Added add_hashed(const std::string& username, const PasswordHash& hash);
  // Takes the same time whether or not the account exists.
  Checked check(const std::string& username, const std::string& password);

 private:
  std::mutex mutex_;
  sql::Connection db_;
};

}  // namespace service
