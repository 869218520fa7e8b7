#pragma once

// Versioned schema changes, applied in order at start. Each migration runs in its own write
// transaction together with the row that records it in `schema_version`, so a kill during a
// migration leaves the previous version intact.

#include "ostrel/result.hpp"
#include "storage/sqlite.hpp"

namespace ostrel::service {

// The newest schema version this build knows.
int latest_schema_version();

// Brings the database up to latest_schema_version(); refuses a database written by a newer build.
Result<int> migrate(sqlite::Connection& connection);

}  // namespace ostrel::service
