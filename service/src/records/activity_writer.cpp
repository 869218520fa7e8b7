/*
 * Builds the activity log entries for each sort of change and turns an entry into JSON. Every
 * builder starts from entry_by, which sets the writer, and then fills only the fields its sort of
 * entry uses. Fields left unset are dropped again by activity_json.
 */
#include "records/activity_writer.hpp"

#include "core/text.hpp"

namespace ostrel::service {

namespace {

// The name is copied into the entry beside the id, so the entry itself carries the name as it was
// when written.
ActivityEntry entry_by(const User& by) {
  ActivityEntry entry;
  entry.user_id = by.id;
  entry.user_name = writer_name(by);
  return entry;
}

void put(nlohmann::json& json, const char* name, const std::optional<std::string>& value) {
  if (value) {
    json[name] = *value;
  }
}

}  // namespace

// The outer trim removes the joining space when one part is missing: a blank first name with "Lee"
// gives "Lee", and two blanks give an empty text, so the e-mail address is used.
std::string writer_name(const User& user) {
  std::string name = trimmed(trimmed(user.first_name) + " " + trimmed(user.last_name));
  return name.empty() ? user.email : name;
}

ActivityEntry created_entry(const User& by) {
  ActivityEntry entry = entry_by(by);
  entry.action = "created";
  return entry;
}

ActivityEntry field_changed_entry(const User& by, std::string field_name,
                                  std::optional<std::string> previous_value,
                                  std::optional<std::string> new_value) {
  ActivityEntry entry = entry_by(by);
  entry.action = "field_changed";
  entry.field_name = std::move(field_name);
  entry.previous_value = std::move(previous_value);
  entry.new_value = std::move(new_value);
  return entry;
}

// Marked by type, as comments are, while the other builders set action.
ActivityEntry status_change_entry(const User& by, std::optional<std::string> from_status,
                                  std::string to_status, std::optional<std::string> comment) {
  ActivityEntry entry = entry_by(by);
  entry.type = "status_change";
  entry.from_status = std::move(from_status);
  entry.to_status = std::move(to_status);
  entry.comment = std::move(comment);
  return entry;
}

ActivityEntry attachment_added_entry(const User& by, std::string file_name) {
  ActivityEntry entry = entry_by(by);
  entry.action = "attachment_added";
  entry.new_value = std::move(file_name);
  return entry;
}

// The file name goes in as the previous value, the mirror of attachment_added_entry, which puts it
// in the new one.
ActivityEntry attachment_removed_entry(const User& by, std::string file_name) {
  ActivityEntry entry = entry_by(by);
  entry.action = "attachment_removed";
  entry.previous_value = std::move(file_name);
  return entry;
}

ActivityEntry comment_entry(const User& by, std::string content) {
  ActivityEntry entry = entry_by(by);
  entry.type = "comment";
  entry.content = std::move(content);
  return entry;
}

nlohmann::json activity_json(const ActivityEntry& entry) {
  nlohmann::json json = {{"id", entry.id}, {"timestamp", entry.timestamp}};
  put(json, "type", entry.type);
  put(json, "action", entry.action);
  put(json, "fieldName", entry.field_name);
  put(json, "previousValue", entry.previous_value);
  put(json, "newValue", entry.new_value);
  put(json, "fromStatus", entry.from_status);
  put(json, "toStatus", entry.to_status);
  put(json, "comment", entry.comment);
  put(json, "content", entry.content);
  put(json, "userId", entry.user_id);
  // user_name is a plain string, not an optional, so emptiness stands for no value.
  if (!entry.user_name.empty()) {
    json["userName"] = entry.user_name;
  }
  return json;
}

}  // namespace ostrel::service
