/*
 * Moves accounts from a JSON file into the players' database, then renames the file so that later
 * runs find nothing to do. The whole file is read and checked before the first insert, so one
 * malformed entry imports nothing. A failure partway through the inserts leaves the file in place,
 * and a later run can go over it again because names already added come back as Taken.
 */
#include "service/accounts_import.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <utility>
#include <vector>

#include "platform/json.hpp"
#include "quillmere/wire/wire.hpp"
#include "service/files.hpp"

namespace service {
namespace {

constexpr std::size_t file_limit = 64u << 20;

using Listed = std::vector<std::pair<std::string, PasswordHash>>;

// The accounts, or what is wrong with the file.
Result<Listed, std::string> read_accounts(const std::string& text) {
  auto doc = json::parse(text);
  if (!doc) return fail("is not valid JSON");
  auto list = json::field(*doc, "accounts");
  if (!list || !(*list)->is_array()) return fail("is not an accounts list");
  Listed out;
  for (const json::Value& item : **list) {
    auto username = json::string_field(item, "username");
    auto n = json::u64_field(item, "n");
    auto r = json::u64_field(item, "r");
    auto p = json::u64_field(item, "p");
    auto salt = json::string_field(item, "salt");
    auto hash = json::string_field(item, "hash");
    if (!username || !quillmere::wire::username_ok(*username) || !n || !r || !p || !salt || !hash)
      return fail("holds a malformed account");
    out.emplace_back(*username, PasswordHash{*n, *r, *p, *salt, *hash});
  }
  return out;
}

}  // namespace

Result<void, std::string> import_accounts_file(const DataFolder& folder, Accounts& accounts) {
  const auto file = folder.accounts();
  struct stat st {};
  // Any other lstat failure goes on to read_file, whose own failure is then reported.
  if (::lstat(file.c_str(), &st) != 0 && errno == ENOENT) return {};
  auto text = read_file(file, file_limit);
  // Another process sharing the folder may have imported it a moment ago.
  if (!text && ::lstat(file.c_str(), &st) != 0 && errno == ENOENT) return {};
  if (!text) return fail("cannot read the accounts file " + file.string());
  auto listed = read_accounts(*text);
  if (!listed) return fail("the accounts file " + file.string() + " " + listed.error());
  std::size_t added = 0;
  for (const auto& [username, hash] : *listed) {
    switch (accounts.add_hashed(username, hash)) {
      case Added::Ok: ++added; break;
      // Not counted: a file of 3 accounts with 1 already present logs 2 imported.
      case Added::Taken: break;
      case Added::Failed: return fail("cannot import " + file.string() + " into " + folder.players().string());
    }
  }
  // It holds password hashes: aside into the private folder, readable by the owner alone.
  const auto aside = folder.imported_accounts();
  ::chmod(file.c_str(), 0600);
  // ENOENT is accepted because another process doing the same import may have moved the file
  // first. The accounts are in the database by now, so after any other failure only the move is
  // outstanding.
  if (::rename(file.c_str(), aside.c_str()) != 0 && errno != ENOENT)
    return fail("imported " + file.string() + " but cannot move it to " + aside.string());
  std::fprintf(stderr, "%s: imported %zu accounts from %s (now %s)\n", program_invocation_short_name, added,
               file.c_str(), aside.c_str());
  return {};
}

}  // namespace service
