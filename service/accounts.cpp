#include "service/accounts.hpp"

#include "platform/json.hpp"
#include "quillmere/wire/wire.hpp"
#include "service/files.hpp"

namespace service {
namespace {

constexpr std::size_t file_limit = 64u << 20;

// Compared against when the account does not exist, so both paths do the same scrypt work.
const PasswordHash& decoy() {
  static const PasswordHash hash = hash_password("no such account").value_or(PasswordHash{});
  return hash;
}

}  // namespace

Accounts::Accounts(std::filesystem::path file) : file_(std::move(file)) {}

std::optional<std::string> Accounts::load() {
  auto bytes = read_file(file_, file_limit);
  if (!bytes) return "cannot read the accounts file " + file_.string();
  auto doc = json::parse(*bytes);
  if (!doc) return "the accounts file " + file_.string() + " is not valid JSON";
  auto list = json::field(*doc, "accounts");
  if (!list || !(*list)->is_array()) return "the accounts file " + file_.string() + " is not an accounts list";
  std::map<std::string, PasswordHash> loaded;
  for (const json::Value& item : **list) {
    auto username = json::string_field(item, "username");
    auto n = json::u64_field(item, "n");
    auto r = json::u64_field(item, "r");
    auto p = json::u64_field(item, "p");
    auto salt = json::string_field(item, "salt");
    auto hash = json::string_field(item, "hash");
    if (!username || !quillmere::wire::username_ok(*username) || !n || !r || !p || !salt || !hash)
      return "the accounts file " + file_.string() + " holds a malformed account";
    if (!loaded.emplace(*username, PasswordHash{*n, *r, *p, *salt, *hash}).second)
      return "the accounts file " + file_.string() + " names " + *username + " twice";
  }
  std::lock_guard lock(mutex_);
  accounts_ = std::move(loaded);
  return std::nullopt;
}

Added Accounts::add(const std::string& username, const std::string& password) {
  if (has(username)) return Added::Taken;
  auto hash = hash_password(password);
  if (!hash) return Added::Failed;
  std::lock_guard lock(mutex_);
  if (!accounts_.emplace(username, *hash).second) return Added::Taken;
  if (!write_file_atomic(file_, text())) {
    accounts_.erase(username);
    return Added::Failed;
  }
  return Added::Ok;
}

bool Accounts::check(const std::string& username, const std::string& password) const {
  std::optional<PasswordHash> stored;
  {
    std::lock_guard lock(mutex_);
    if (auto found = accounts_.find(username); found != accounts_.end()) stored = found->second;
  }
  bool matches = password_matches(stored ? *stored : decoy(), password);
  return stored && matches;
}

bool Accounts::has(const std::string& username) const {
  std::lock_guard lock(mutex_);
  return accounts_.contains(username);
}

std::string Accounts::text() const {
  json::Ordered list = json::Ordered::array();
  for (const auto& [username, hash] : accounts_) {
    json::Ordered item = json::Ordered::object();
    item["username"] = username;
    item["n"] = hash.n;
    item["r"] = hash.r;
    item["p"] = hash.p;
    item["salt"] = hash.salt;
    item["hash"] = hash.hash;
    list.push_back(std::move(item));
  }
  json::Ordered doc = json::Ordered::object();
  doc["accounts"] = std::move(list);
  return json::write(doc) + "\n";
}

std::string empty_accounts_file() { return "{\"accounts\":[]}\n"; }

}  // namespace service
