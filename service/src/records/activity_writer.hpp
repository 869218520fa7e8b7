#pragma once

// The entries the service writes to a record's activity log when the record changes. Modules
// build an entry here and write it with the change itself (Storage::create_logged_record,
// add_attachment, remove_attachment) or after it (Storage::add_activity); the client never
// writes an entry.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "storage/rows.hpp"

namespace ostrel::service {

// The name an entry keeps of its writer: first and last name, else the e-mail address.
std::string writer_name(const User& user);

ActivityEntry created_entry(const User& by);
ActivityEntry field_changed_entry(const User& by, std::string field_name,
                                  std::optional<std::string> previous_value,
                                  std::optional<std::string> new_value);
ActivityEntry status_change_entry(const User& by, std::optional<std::string> from_status,
                                  std::string to_status,
                                  std::optional<std::string> comment = std::nullopt);
ActivityEntry attachment_added_entry(const User& by, std::string file_name);
ActivityEntry attachment_removed_entry(const User& by, std::string file_name);
ActivityEntry comment_entry(const User& by, std::string content);

// {id, timestamp, type, action, fieldName, previousValue, newValue, fromStatus, toStatus,
// comment, content, userId, userName}, leaving out the fields without a value.
nlohmann::json activity_json(const ActivityEntry& entry);

}  // namespace ostrel::service
