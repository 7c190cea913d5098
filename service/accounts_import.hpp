#pragma once
// The accounts.json file of earlier versions of the service, moved into the players' database.
#include <string>

#include "platform/result.hpp"
#include "service/accounts.hpp"
#include "service/data_folder.hpp"

namespace service {

// Adds every account of the folder's accounts.json (an account already in the database keeps its
// password there) and then renames the file aside into the database's private folder, so it is
// imported once. Succeeds when all went well or there is no such file; otherwise a message naming
// the problem, and the file stays where it is.
Result<void, std::string> import_accounts_file(const DataFolder& folder, Accounts& accounts);

}  // namespace service
