/*
 * Turns JSON request bodies into typed forms, or into the message for the first problem found.
 * Each parser reads its fields through the same helpers, trims or normalises them before checking,
 * and returns a variant, so a caller must test for DirectoryFormProblem before taking the form.
 * The checks need no storage: whether an id refers to anything is left to the caller.
 */
#include "directory/directory_forms.hpp"

#include <algorithm>
#include <optional>

#include "auth/account_forms.hpp"
#include "core/text.hpp"

namespace ostrel::service {

namespace {

// Shared by people's names, job titles, organisation names, disciplines and group names, so
// changing it moves all those limits together.
constexpr std::size_t kMaxNameCharacters = 100;
constexpr std::size_t kMaxDescriptionCharacters = 500;
// Both business number limits apply to the cleaned number, so separators count towards neither.
constexpr std::size_t kMinBusinessNumberCharacters = 3;
constexpr std::size_t kMaxBusinessNumberCharacters = 50;

// A person's address: required and well formed.
std::optional<DirectoryFormProblem> email_problem(const std::string& email) {
  // Tested before the format, so that a missing address gets its own message and not the one for a
  // malformed address.
  if (email.empty()) {
    return text::kEmailRequired;
  }
  if (!is_valid_email(email)) {
    return text::kInvalidEmail;
  }
  return std::nullopt;
}

// A person's names and job title: the first name required, each at most 100 characters.
std::optional<DirectoryFormProblem> person_problem(const std::string& first_name,
                                                   const std::string& last_name,
                                                   const std::string& job_title) {
  if (first_name.empty()) {
    return text::kFirstNameRequired;
  }
  if (auto problem = length_problem(first_name, kMaxNameCharacters, text::kFirstNameTooLong)) {
    return problem;
  }
  if (auto problem = length_problem(last_name, kMaxNameCharacters, text::kLastNameTooLong)) {
    return problem;
  }
  return length_problem(job_title, kMaxNameCharacters, text::kJobTitleTooLong);
}

}  // namespace

// All fields are read first and then checked in a fixed order, so a body with several faults
// always reports the same one: address, names and job title, organisation, then template.
std::variant<NewProjectPerson, DirectoryFormProblem> parse_new_project_person(
    const nlohmann::json& body) {
  NewProjectPerson person;
  person.email = normalise_email(string_field(body, "email"));
  person.first_name = trimmed(string_field(body, "firstName"));
  person.last_name = trimmed(string_field(body, "lastName"));
  person.job_title = trimmed(string_field(body, "jobTitle"));
  person.organisation_id = trimmed(string_field(body, "organisationId"));
  person.project_template_id = trimmed(string_field(body, "projectPermissionTemplateId"));
  if (auto problem = email_problem(person.email)) {
    return *problem;
  }
  if (auto problem = person_problem(person.first_name, person.last_name, person.job_title)) {
    return *problem;
  }
  if (person.organisation_id.empty()) {
    return text::kOrganisationRequired;
  }
  if (person.project_template_id.empty()) {
    return text::kTemplateRequired;
  }
  return person;
}

// Organisation fields come first, then the director, then the project and its template; the first
// failure ends the parsing. The account type is set here and never read from the body, so a
// request cannot choose it.
std::variant<NewGuestOrganisation, DirectoryFormProblem> parse_new_guest_organisation(
    const nlohmann::json& body) {
  NewGuestOrganisation fresh;
  // A reference into `fresh`, so what is written through it is part of the returned form.
  NewOrganisation& organisation = fresh.organisation;
  organisation.account_type = AccountType::guest;
  organisation.name = trimmed(string_field(body, "organisationName"));
  if (organisation.name.empty()) {
    return text::kOrganisationNameRequired;
  }
  if (auto problem = length_problem(organisation.name, kMaxNameCharacters,
                                    text::kOrganisationNameTooLongHere)) {
    return *problem;
  }
  organisation.description = trimmed(string_field(body, "organisationDescription"));
  if (auto problem = length_problem(organisation.description, kMaxDescriptionCharacters,
                                    text::kDescriptionTooLong)) {
    return *problem;
  }
  // Kept as it is compared: "53 004-085.616" and "53004085616" are the same number.
  organisation.business_number =
      cleaned_business_number(trimmed(string_field(body, "businessNumber")));
  // The number is optional, so three cases are told apart. "1-2" is cleaned to "12", two
  // characters, and is too short. "--" is cleaned to nothing and is refused in the else branch by
  // looking at the raw text again. A missing or blank field passes and leaves the number empty.
  if (!organisation.business_number.empty()) {
    if (auto problem =
            length_problem(organisation.business_number, kMaxBusinessNumberCharacters,
                           text::kBusinessNumberTooLongHere, kMinBusinessNumberCharacters,
                           text::kBusinessNumberTooShort)) {
      return *problem;
    }
  } else if (!trimmed(string_field(body, "businessNumber")).empty()) {
    return text::kBusinessNumberTooShort;  // nothing but separators
  }
  organisation.discipline = trimmed(string_field(body, "discipline"));
  if (auto problem = length_problem(organisation.discipline, kMaxNameCharacters,
                                    text::kDisciplineTooLongHere)) {
    return *problem;
  }
  fresh.director_email = normalise_email(string_field(body, "directorEmail"));
  fresh.director_first_name = trimmed(string_field(body, "directorFirstName"));
  fresh.director_last_name = trimmed(string_field(body, "directorLastName"));
  fresh.director_job_title = trimmed(string_field(body, "directorJobTitle"));
  if (auto problem = email_problem(fresh.director_email)) {
    return *problem;
  }
  if (auto problem = person_problem(fresh.director_first_name, fresh.director_last_name,
                                    fresh.director_job_title)) {
    return *problem;
  }
  fresh.project_id = trimmed(string_field(body, "projectId"));
  if (fresh.project_id.empty()) {
    return text::kProjectRequired;
  }
  fresh.project_template_id = trimmed(string_field(body, "projectPermissionTemplateId"));
  if (fresh.project_template_id.empty()) {
    return text::kTemplateRequired;
  }
  return fresh;
}

std::variant<GroupForm, DirectoryFormProblem> parse_group_form(const nlohmann::json& body) {
  GroupForm form;
  form.name = trimmed(string_field(body, "name"));
  if (form.name.empty()) {
    return text::kGroupNameRequired;
  }
  if (auto problem = length_problem(form.name, kMaxNameCharacters, text::kGroupNameTooLong)) {
    return *problem;
  }
  form.description = trimmed(string_field(body, "description"));
  if (auto problem =
          length_problem(form.description, kMaxDescriptionCharacters, text::kDescriptionTooLong)) {
    return *problem;
  }
  return form;
}

// A body that is not an object, a missing field, a field that is not an array and an array without
// usable ids all end in the caller's `empty` message.
std::variant<std::vector<std::string>, DirectoryFormProblem> parse_id_list(
    const nlohmann::json& body, std::string_view name, std::string_view empty, std::size_t most) {
  std::vector<std::string> ids;
  const auto found = body.is_object() ? body.find(name) : body.end();
  if (body.is_object() && found != body.end() && found->is_array()) {
    for (const nlohmann::json& item : *found) {
      // Unusable items are skipped without an error, so a list mixing valid ids with numbers or
      // empty strings is accepted for its valid ids.
      if (!item.is_string() || item.get_ref<const std::string&>().empty()) {
        continue;
      }
      const std::string& id = item.get_ref<const std::string&>();
      // Keeps the first occurrence of each id, in the order sent, so repeats do not count towards
      // the limit.
      if (std::find(ids.begin(), ids.end(), id) == ids.end()) {
        ids.push_back(id);
      }
      // Tested inside the loop, so an overlong list is given up at the first id beyond the limit.
      // With `most` at 3, the list A, A, B, C passes and a further D is refused.
      if (ids.size() > most) {
        return text::kTooManyUsers;
      }
    }
  }
  if (ids.empty()) {
    return empty;
  }
  return ids;
}

}  // namespace ostrel::service
