#pragma once

// A project's programs: the settings page's data and its calls (scheduling defaults, working-day
// calendars with their exceptions), and the program list and whole-program reads the editor
// starts from. Reading takes the project's `can_view_program`, changing `can_manage_program`;
// a program, calendar or exception of another project answers as if it did not exist.

#include <vector>

#include "http/route.hpp"

namespace ostrel::service {

class Storage;
class Log;

struct ProgramRoutesDeps {
  Storage& storage;
  Log& log;
};

std::vector<Route> program_routes(const ProgramRoutesDeps& deps);

}  // namespace ostrel::service
