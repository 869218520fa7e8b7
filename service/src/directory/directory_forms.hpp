#pragma once

// The directory's forms: a person to put on a project, a guest organisation with its director,
// a distribution group. Each gives the cleaned values (trimmed; addresses lower-cased; business
// numbers without spaces, dashes and dots) or the text of the first problem.

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "storage/directory_rows.hpp"

namespace ostrel::service {

namespace text {
inline constexpr std::string_view kEmailRequired = "Email is required";
inline constexpr std::string_view kFirstNameRequired = "First name is required";
inline constexpr std::string_view kFirstNameTooLong = "First name must be at most 100 characters";
inline constexpr std::string_view kLastNameTooLong = "Last name must be at most 100 characters";
inline constexpr std::string_view kJobTitleTooLong = "Job title must be at most 100 characters";
inline constexpr std::string_view kOrganisationRequired = "Organisation is required";
inline constexpr std::string_view kTemplateRequired = "Permission template is required";
inline constexpr std::string_view kOrganisationNameRequired = "Organisation name is required";
inline constexpr std::string_view kOrganisationNameTooLongHere =
    "Organisation name must be at most 100 characters";
inline constexpr std::string_view kDescriptionTooLong =
    "Description must be at most 500 characters";
inline constexpr std::string_view kBusinessNumberTooShort =
    "Business number must be at least 3 characters";
inline constexpr std::string_view kBusinessNumberTooLongHere =
    "Business number must be at most 50 characters";
inline constexpr std::string_view kDisciplineTooLongHere =
    "Discipline must be at most 100 characters";
inline constexpr std::string_view kProjectRequired = "Project is required";
inline constexpr std::string_view kGroupNameRequired = "Group name is required";
inline constexpr std::string_view kGroupNameTooLong = "Group name must be at most 100 characters";
inline constexpr std::string_view kSelectAtLeastOneUser = "Please select at least one user";
inline constexpr std::string_view kSelectAtLeastOneUserToAdd =
    "Please select at least one user to add";
inline constexpr std::string_view kTooManyUsers = "Too many users at once";
}  // namespace text

using DirectoryFormProblem = std::string_view;

// Create-and-add: `email`, `firstName`, `lastName`, `jobTitle`, `organisationId`,
// `projectPermissionTemplateId` (the project is the caller's to fill in).
std::variant<NewProjectPerson, DirectoryFormProblem> parse_new_project_person(
    const nlohmann::json& body);

// Create-with-director: the organisation, its director and the director's template on the
// project named by `projectId`.
std::variant<NewGuestOrganisation, DirectoryFormProblem> parse_new_guest_organisation(
    const nlohmann::json& body);

struct GroupForm {
  std::string name;
  std::string description;
};
std::variant<GroupForm, DirectoryFormProblem> parse_group_form(const nlohmann::json& body);

// A list of ids under `name` (strings only, duplicates dropped, in order), at least one and at
// most `most`; `empty` is the problem when there are none.
std::variant<std::vector<std::string>, DirectoryFormProblem> parse_id_list(
    const nlohmann::json& body, std::string_view name, std::string_view empty,
    std::size_t most = 200);

}  // namespace ostrel::service
