#pragma once

// Contract records: the register, creation, the record's pages, schedule saves and deletion.

#include <vector>

#include "http/route.hpp"

namespace ostrel::service {

class Storage;
class Log;

struct ContractRoutesDeps {
  Storage& storage;
  Log& log;
};

std::vector<Route> contract_routes(const ContractRoutesDeps& deps);

}  // namespace ostrel::service
