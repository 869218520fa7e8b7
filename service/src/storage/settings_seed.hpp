#pragma once

// The commercial settings' writes that run inside a transaction someone else holds: the demo
// workspace's lists, and the migration that turns the contract tool types into contract types.

#include "ostrel/result.hpp"
#include "storage/settings_rows.hpp"
#include "storage/sqlite.hpp"

namespace ostrel::service::storage_detail {

// The organisation's templates (those it lacks), the retention defaults, and every template
// switched on in the project.
Result<void> insert_settings_seed(sqlite::Connection& connection, const SettingsSeed& seed);

// Each organisation's contract tool types become contract types (same id, the name's initials as
// prefix); a project's copies become the switched-on templates of the same name (or the project's
// own types where the organisation has none of that name).
Result<void> adopt_contract_tool_types(sqlite::Connection& connection);

// "Head Contract" gives "HC": the first letter or digit of each word, upper-cased, at most ten.
std::string prefix_from_initials(std::string_view name);

}  // namespace ostrel::service::storage_detail
