#pragma once

// The demo project's construction program: an eight-storey residential building over two
// basements, from site possession to practical completion, on a "Standard 5-Day" calendar
// (the default, with the New South Wales public holidays and the Christmas shutdown) and a
// "6-Day Week" calendar for the excavation, piling and structure crews.

#include <map>
#include <optional>
#include <string>

#include "ostrel/result.hpp"
#include "storage/program_rows.hpp"

namespace ostrel::service {

struct DemoContext;

struct DemoProgramInput {
  std::string project_id;
  std::string start_date;  // YYYY-MM-DD, the program's start
  std::string today;       // YYYY-MM-DD: work before it is done, work after it not begun
  std::optional<std::string> created_by;
  // The subcontractor named for each trade, by its discipline ("Concrete", "Electrical",
  // "Hydraulic", "Scaffolding", "Structural Steel"): its organisation id and name.
  std::map<std::string, std::pair<std::string, std::string>> trades;
};

// The whole program with fresh ids and dates from a forward pass over its links.
ProgramModel demo_program(const DemoProgramInput& input);

// The demo set-up's step: the program, written into the set-up's transaction.
Result<void> seed_demo_program(DemoContext& context);

}  // namespace ostrel::service
