#pragma once

// GET /outbox and GET /outbox/{id}: the mail the service has sent, as pages, so that codes and
// links can be read on this machine. Only served when the service is started with
// --outbox-page.

#include <vector>

#include "http/route.hpp"

namespace ostrel::service {

class Storage;
class Log;

struct OutboxPagesDeps {
  Storage& storage;
  Log& log;
};

std::vector<Route> outbox_pages(const OutboxPagesDeps& deps);

}  // namespace ostrel::service
