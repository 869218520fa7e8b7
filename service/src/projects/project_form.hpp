#pragma once

// The project forms: a new project and its details. Each gives the values to store (as the
// project's fields) or the text of the first problem.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace ostrel::service {

namespace text {
inline constexpr std::string_view kProjectNameRequired = "Project name is required.";
inline constexpr std::string_view kProjectNameTooShort =
    "Project name must be at least 2 characters.";
inline constexpr std::string_view kProjectNameTooLong =
    "Project name must be less than 50 characters.";
inline constexpr std::string_view kInvalidCurrency = "Invalid currency";
inline constexpr std::string_view kProjectValueTooLong =
    "Project value must be less than 50 characters.";
inline constexpr std::string_view kProjectCodeTooLong =
    "Project code must be less than 50 characters.";
inline constexpr std::string_view kProjectDescriptionTooLong =
    "Description must be less than 500 characters.";
inline constexpr std::string_view kInvalidDate = "Please select a valid date.";
inline constexpr std::string_view kEndBeforeStart = "End date cannot be before start date";
}  // namespace text

using ProjectFormProblem = std::string_view;

struct NewProjectForm {
  std::string name;
  std::string organisation_id;
  nlohmann::json fields;  // projectValue, projectCurrency
};
std::variant<NewProjectForm, ProjectFormProblem> parse_new_project(const nlohmann::json& body);

struct ProjectDetailsForm {
  std::optional<std::string> name;
  // Merge patch of the fields: only what was sent, null for a value cleared.
  nlohmann::json changes = nlohmann::json::object();
};
// `stored_fields` are the project's fields now: a new end date is checked against the stored
// start (and a new start against the stored end).
std::variant<ProjectDetailsForm, ProjectFormProblem> parse_project_details(
    const nlohmann::json& body, const nlohmann::json& stored_fields);

// A real calendar day written YYYY-MM-DD.
bool is_calendar_date(std::string_view text);

}  // namespace ostrel::service
