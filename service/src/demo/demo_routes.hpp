#pragma once

// POST /api/demo/seed: builds the caller's demo workspace (a sample organisation and project)
// and streams its progress as server-sent events, one line as each step starts and completes.
// A caller who has one already gets it back as JSON, unless `force` asks for another.

#include <vector>

#include "http/route.hpp"

namespace ostrel::service {

class Storage;
class Log;

namespace text {
inline constexpr std::string_view kDemoFailed =
    "Your demo project could not be set up. Please try again.";
}  // namespace text

struct DemoRoutesDeps {
  Storage& storage;
  Log& log;
};

std::vector<Route> demo_routes(const DemoRoutesDeps& deps);

// The text/event-stream line of one event.
std::string event_line(const nlohmann::json& event);

}  // namespace ostrel::service
