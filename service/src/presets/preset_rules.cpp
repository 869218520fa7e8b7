/*
 * Checks the parts of a saved view and turns scopes to and from their text. A config goes through
 * one predicate per part, chosen by the part's key, and then a size test on the whole. The checks
 * answer yes or no and change nothing; only a preset name comes back altered, so callers must keep
 * the returned name rather than the typed one.
 */
#include "presets/preset_rules.hpp"

#include <algorithm>

#include "core/text.hpp"

namespace ostrel::service {

namespace {

bool is_column_id(const nlohmann::json& value) {
  return value.is_string() && !value.get_ref<const std::string&>().empty();
}

bool is_sorting(const nlohmann::json& sorting) {
  return sorting.is_array() &&
         std::all_of(sorting.begin(), sorting.end(), [](const nlohmann::json& entry) {
           // value() needs an object, so is_object() comes first. A missing id becomes null, which
           // is_column_id refuses.
           if (!entry.is_object() || !is_column_id(entry.value("id", nlohmann::json()))) {
             return false;
           }
           const auto desc = entry.find("desc");
           return desc == entry.end() || desc->is_boolean();
         });
}

bool is_column_filters(const nlohmann::json& filters) {
  return filters.is_array() &&
         std::all_of(filters.begin(), filters.end(), [](const nlohmann::json& entry) {
           // Exactly two members, both looked for by name, leave no room for a third key. The
           // filter value itself may be any JSON, null included.
           return entry.is_object() && entry.size() == 2 &&
                  is_column_id(entry.value("id", nlohmann::json())) && entry.contains("value");
         });
}

bool is_grouping(const nlohmann::json& grouping) {
  return grouping.is_array() && std::all_of(grouping.begin(), grouping.end(), is_column_id);
}

bool is_column_visibility(const nlohmann::json& visibility) {
  return visibility.is_object() &&
         std::all_of(visibility.begin(), visibility.end(),
                     [](const nlohmann::json& shown) { return shown.is_boolean(); });
}

}  // namespace

bool is_valid_table_key(std::string_view key) {
  return !key.empty() && key.size() <= kMaxTableKeyLength &&
         std::all_of(key.begin(), key.end(), [](char c) {
           return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
         });
}

std::optional<std::string> preset_name(std::string_view typed) {
  // Trimming comes first, so blanks around the name do not count towards the limit.
  std::string name = trimmed(typed);
  if (name.empty() || character_count(name) > kMaxPresetNameLength) {
    return std::nullopt;
  }
  return name;
}

bool is_valid_preset_config(const nlohmann::json& config) {
  if (!config.is_object()) {
    return false;
  }
  for (const auto& [part, value] : config.items()) {
    // A key other than these four matches no line and refuses the whole config, while an empty
    // object passes.
    const bool valid = (part == "sorting" && is_sorting(value)) ||
                       (part == "columnFilters" && is_column_filters(value)) ||
                       (part == "grouping" && is_grouping(value)) ||
                       (part == "columnVisibility" && is_column_visibility(value));
    if (!valid) {
      return false;
    }
  }
  // Measured as stored.
  return config.dump().size() <= kMaxPresetConfigBytes;
}

std::optional<PresetScope> preset_scope_from_text(std::string_view text) {
  if (text == "user") {
    return PresetScope::user;
  }
  if (text == "project") {
    return PresetScope::project;
  }
  if (text == "organisation") {
    return PresetScope::organisation;
  }
  return std::nullopt;
}

std::string_view preset_scope_text(PresetScope scope) {
  switch (scope) {
    case PresetScope::project:
      return "project";
    case PresetScope::organisation:
      return "organisation";
    // Leaves the switch so that the last return serves both user and a value outside the enum.
    case PresetScope::user:
      break;
  }
  return "user";
}

}  // namespace ostrel::service
