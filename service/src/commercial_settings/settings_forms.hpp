#pragma once

// Reading the bodies of the settings calls: each parser answers the value or its first problem.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "storage/settings_rows.hpp"

namespace ostrel::service {

// The text of a form's first problem, shown to the person as it is.
struct SettingsProblem {
  explicit SettingsProblem(std::string_view text) : message(text) {}
  std::string message;
};

inline constexpr std::string_view kStatusStyles[] = {"default", "secondary", "destructive",
                                                     "warning", "success",   "outline"};

// The id a create call offers (a new random id when it offers none).
std::variant<std::string, SettingsProblem> parse_new_id(const nlohmann::json& body);

// The entry `base` with the body's fields applied: a create starts from a blank entry of the
// kind, an update from the stored one, so fields a body leaves out keep their values.
std::variant<SettingEntry, SettingsProblem> parse_entry(const nlohmann::json& body,
                                                        SettingEntry base);

// Code, name, description, parent and order over `base` (the order only when the body has one).
std::variant<CostCode, SettingsProblem> parse_cost_code(const nlohmann::json& body, CostCode base);
bool has_order(const nlohmann::json& body);

// `costCodes`: each `id`, `order` and `parentCostCodeId`.
std::variant<std::vector<CostCodeMove>, SettingsProblem> parse_cost_code_moves(
    const nlohmann::json& body);

// The eight retention fields; numbers may come as numbers or text, empty text means unset.
std::variant<RetentionDefaults, SettingsProblem> parse_retention(const nlohmann::json& body);

// `isActive`, which must be a boolean.
std::optional<bool> active_flag(const nlohmann::json& body);

// The optional text field: absent or null is nothing, and so is text that trims to nothing.
std::optional<std::string> optional_field(const nlohmann::json& body, std::string_view name);

}  // namespace ostrel::service
