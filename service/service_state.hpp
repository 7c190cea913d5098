#pragma once
// Everything the request handlers share; each part guards itself.
#include "service/accounts.hpp"
#include "service/data_folder.hpp"
#include "service/sessions.hpp"

namespace service {

struct ServiceState {
  ServiceState(DataFolder folder, Lifetimes lifetimes)
      : data(std::move(folder)), sessions(lifetimes), accounts(data.accounts()) {}

  DataFolder data;
  Sessions sessions;
  Accounts accounts;
};

}  // namespace service
