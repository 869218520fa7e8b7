#pragma once

// The project directory as the storage module keeps it: organisation memberships by their own
// id, the people on a project with the organisation each is there for, the companies on a
// project, the writes that put people on projects and into organisations, and distribution
// groups.

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "storage/rows.hpp"

namespace ostrel::service {

// One organisation membership; its id is the directory's `organisationUserId`.
struct OrganisationUser {
  std::string id;
  std::string organisation_id;
  std::string organisation_name;
  User user;
  std::optional<MemberTemplate> member_template;  // of the organisation scope
  std::string created_at;
};

// A person on a project. The organisation they are there for is the one their project
// membership names while they still belong to it, else the project's own organisation if they
// belong to that, else the first organisation they joined; none for someone who belongs to none.
struct DirectoryPerson {
  User user;
  bool pending = false;  // invited, no sign-up finished yet
  std::optional<std::string> organisation_user_id;
  std::optional<std::string> organisation_id;
  bool organisation_administrator = false;
  std::optional<MemberTemplate> project_template;
  nlohmann::json project_permissions = nlohmann::json::object();
  std::string joined_at;
};

// A company on a project: brought onto it by the directory, or the organisation of one of its
// people.
struct ProjectOrganisation {
  Organisation organisation;
  std::string phone;
  std::string email;
  bool brought_onto_project = false;
};

// Someone to put on a project through an organisation, by address: the account when one exists,
// else a pending account made now from these details.
struct NewProjectPerson {
  std::string project_id;
  std::string organisation_id;
  std::string project_template_id;
  std::string email;
  std::string first_name;
  std::string last_name;
  std::string job_title;
};

enum class AddPersonOutcome { added, already_in_project };

struct AddedPerson {
  AddPersonOutcome outcome = AddPersonOutcome::added;
  User user;
  bool account_created = false;
  bool pending = false;  // the account still waits for its owner to sign up
};

// People put on a project (or into an organisation) by existing memberships or accounts.
struct PeopleAdded {
  std::vector<std::string> added_user_ids;
  std::size_t already_there = 0;
};

// A guest organisation made from a project's directory, with its director.
struct NewGuestOrganisation {
  NewOrganisation organisation;
  std::string project_id;
  std::string project_template_id;  // the director's on the project
  std::string director_email;
  std::string director_first_name;
  std::string director_last_name;
  std::string director_job_title;
};

struct CreatedGuestOrganisation {
  Organisation organisation;
  AddedPerson director;
};

enum class RemovalOutcome { removed, not_there, last_administrator };

struct DistributionGroup {
  std::string id;
  std::string project_id;
  std::string name;
  std::string description;
  std::optional<std::string> created_by;
  std::string created_at;
  std::vector<std::string> member_user_ids;  // in the order they were added
};

}  // namespace ostrel::service
