/*
 * Opens the players' database twice, once for the accounts and once for the sessions, and builds
 * the shared state around the two connections.
 */
#include "service/service_state.hpp"

#include "service/accounts_import.hpp"
#include "service/players_database.hpp"

namespace service {

// hub reads from the member data because the parameter folder has been moved from by then, so data
// must stay declared before hub.
ServiceState::ServiceState(DataFolder folder, sql::Connection accounts_db, sql::Connection sessions_db,
                           Lifetimes lifetimes)
    : data(std::move(folder)),
      accounts(std::move(accounts_db)),
      sessions(std::move(sessions_db), lifetimes),
      hub(data.status(), data.news()) {}

Result<std::unique_ptr<ServiceState>, std::string> open_service_state(const DataFolder& folder,
                                                                      Lifetimes lifetimes) {
  sql::Connection accounts_db = TRY(open_players_database(folder.players()));
  sql::Connection sessions_db = TRY(open_players_database(folder.players()));
  auto state = std::make_unique<ServiceState>(folder, std::move(accounts_db), std::move(sessions_db), lifetimes);
  TRY(import_accounts_file(folder, state->accounts));
  return state;
}

}  // namespace service
