#pragma once
// Everything the request handlers share; each part guards itself.
#include <memory>
#include <string>

#include "platform/result.hpp"
#include "service/accounts.hpp"
#include "service/attempt_limit.hpp"
#include "service/data_folder.hpp"
#include "service/hub_documents.hpp"
#include "service/sessions.hpp"

namespace service {

// Wrong passwords at /login before the account, or the address, is turned away for a while.
inline constexpr std::size_t login_failures_per_account = 5;
inline constexpr std::size_t login_failures_per_address = 20;
inline constexpr std::chrono::seconds login_window{60};

struct ServiceState {
  ServiceState(DataFolder folder, sql::Connection accounts_db, sql::Connection sessions_db, Lifetimes lifetimes);

  DataFolder data;
  Accounts accounts;
  Sessions sessions;
  AttemptLimit logins_by_account{login_failures_per_account, login_window};
  AttemptLimit logins_by_address{login_failures_per_address, login_window};
  HubDocuments hub;
};

// Opens the folder's players' database (importing an accounts file once) for a service; a
// message naming the problem otherwise.
Result<std::unique_ptr<ServiceState>, std::string> open_service_state(const DataFolder& folder,
                                                                      Lifetimes lifetimes);

}  // namespace service
