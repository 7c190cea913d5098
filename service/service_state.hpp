#pragma once
// Everything the request handlers share; each part guards itself.
#include <memory>
#include <string>
#include <vector>

#include "platform/result.hpp"
#include "service/accounts.hpp"
#include "service/attempt_limit.hpp"
#include "service/data_folder.hpp"
#include "service/hub_documents.hpp"
#include "service/sessions.hpp"

namespace service {

// Wrong passwords at /login, counted for the account at the address the guess came from (so a
// stranger elsewhere never slows the account's owner), and for the address over all accounts.
inline constexpr Pace login_pace_per_account{5, std::chrono::seconds(1), std::chrono::seconds(60),
                                             std::chrono::minutes(15)};
inline constexpr Pace login_pace_per_address{20, std::chrono::seconds(1), std::chrono::seconds(60),
                                             std::chrono::minutes(15)};
// Accounts made from one address: each costs a password hash and a name.
inline constexpr Pace registration_pace{5, std::chrono::seconds(30), std::chrono::minutes(10), std::chrono::hours(1)};

struct ServiceState {
  ServiceState(DataFolder folder, sql::Connection accounts_db, sql::Connection sessions_db, Lifetimes lifetimes);

  DataFolder data;
  Accounts accounts;
  Sessions sessions;
  AttemptLimit logins_by_account{login_pace_per_account};
  AttemptLimit logins_by_address{login_pace_per_address};
  AttemptLimit registrations{registration_pace};
  HubDocuments hub;
  // Peers whose X-Forwarded-For names the client (a proxy in front of the service).
  std::vector<std::string> trusted_proxies;
};

// Opens the folder's players' database (importing an accounts file once) for a service; a
// message naming the problem otherwise.
Result<std::unique_ptr<ServiceState>, std::string> open_service_state(const DataFolder& folder,
                                                                      Lifetimes lifetimes);

}  // namespace service
