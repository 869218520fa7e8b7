#pragma once

// Program writes that run inside a transaction someone else holds (the demo set-up's).

#include "ostrel/result.hpp"
#include "storage/program_rows.hpp"
#include "storage/sqlite.hpp"

namespace ostrel::service::storage_detail {

// The program, its calendars, exceptions, tasks and dependencies, with the ids they carry.
Result<void> insert_program_model(sqlite::Connection& connection, const ProgramModel& model);

}  // namespace ostrel::service::storage_detail
