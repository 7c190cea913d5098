#pragma once
// The players' accounts, kept in one JSON file of the data folder with scrypt password hashes.
// Thread-safe; the file is rewritten whole (atomically) for every new account.
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "service/password.hpp"

namespace service {

enum class Added { Ok, Taken, Failed };

class Accounts {
 public:
  explicit Accounts(std::filesystem::path file);

  // Reads the file; a message naming the problem when it is missing or malformed.
  std::optional<std::string> load();

  Added add(const std::string& username, const std::string& password);
  // Takes the same time whether or not the account exists.
  bool check(const std::string& username, const std::string& password) const;
  bool has(const std::string& username) const;

 private:
  std::string text() const;

  std::filesystem::path file_;
  mutable std::mutex mutex_;
  std::map<std::string, PasswordHash> accounts_;
};

// The text of an accounts file without accounts.
std::string empty_accounts_file();

}  // namespace service
