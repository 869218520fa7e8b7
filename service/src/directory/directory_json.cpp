/*
 * Turns directory rows from storage into the JSON objects the client reads. Nothing here reads
 * storage: the caller passes in the organisations, people or finished person objects that a row
 * refers to. A reference that cannot be resolved becomes null or is left out, and does not fail
 * the call. The output of person_json can serve as the lookup table of group_json, so that a
 * group's members have the same shape as rows of the people table.
 */
#include "directory/directory_json.hpp"

#include "access/permissions.hpp"
#include "account/user_json.hpp"

namespace ostrel::service {

namespace {

// A default-constructed json is null, so a user without an avatar still has the avatarUrl key,
// with null in it.
nlohmann::json avatar_json(const User& user) {
  return user.has_avatar ? nlohmann::json(avatar_url(user.id)) : nlohmann::json();
}

nlohmann::json optional_json(const std::optional<std::string>& value) {
  return value ? nlohmann::json(*value) : nlohmann::json();
}

// The space is added only when both names are there: a person with just the last name "Lee" gives
// "Lee", not " Lee". With neither name the result is empty.
std::string display_name(const User& user) {
  if (!user.first_name.empty() && !user.last_name.empty()) {
    return user.first_name + " " + user.last_name;
  }
  return user.first_name.empty() ? user.last_name : user.first_name;
}

}  // namespace

bool listed_in_directory(const DirectoryPerson& person) {
  return holds_permission(person.project_permissions, "directory", "visible_in_directory");
}

nlohmann::json logo_json(const Organisation& organisation) {
  // The stored value "Building" counts as no logo, the same as a missing or empty one.
  if (!organisation.logo || organisation.logo->empty() || *organisation.logo == "Building") {
    return nullptr;
  }
  return *organisation.logo;
}

nlohmann::json person_json(const DirectoryPerson& person,
                           const std::map<std::string, Organisation>& organisations) {
  const User& user = person.user;
  nlohmann::json organisation = nullptr;
  // The organisation stays null both for a person without one and for an id that the map does not
  // hold.
  if (person.organisation_id) {
    if (const auto found = organisations.find(*person.organisation_id);
        found != organisations.end()) {
      organisation = {{"id", found->second.id},
                      {"name", found->second.name},
                      {"avatarUrl", logo_json(found->second)},
                      {"discipline", found->second.discipline}};
    }
  }
  return {{"id", user.id},
          {"organisationUserId", optional_json(person.organisation_user_id)},
          {"firstName", user.first_name},
          {"lastName", user.last_name},
          {"email", user.email},
          {"jobTitle", user.job_title},
          {"avatarUrl", avatar_json(user)},
          {"organisation", organisation},
          // No organisation asks for approval, so a membership is active from the start.
          {"organisationUserStatus", person.organisation_user_id ? "active" : "unaffiliated"},
          {"permissionTemplateId",
           person.project_template ? nlohmann::json(person.project_template->id) : nullptr},
          {"permissionTemplateName",
           person.project_template ? nlohmann::json(person.project_template->name) : nullptr},
          {"dateCreated", person.joined_at},
          {"isInductionWorker", false},
          {"accountPending", person.pending}};
}

// The caller must already have narrowed `people` to this company, since no organisation is
// compared here. The pointers must not be null, and their order decides the contact.
nlohmann::json project_organisation_json(const ProjectOrganisation& company,
                                         const std::vector<const DirectoryPerson*>& people) {
  const Organisation& organisation = company.organisation;
  // The contact is the company's administrator on the project, else its first person there.
  const DirectoryPerson* contact = nullptr;
  nlohmann::json members = nlohmann::json::array();
  for (const DirectoryPerson* person : people) {
    // The first person is taken, then replaced at most once, by the first administrator. With A
    // (not an administrator), B and C (both administrators) the contact goes from A to B and stays
    // B.
    if (contact == nullptr ||
        (person->organisation_administrator && !contact->organisation_administrator)) {
      contact = person;
    }
    members.push_back({{"id", person->user.id},
                       {"firstName", person->user.first_name},
                       {"lastName", person->user.last_name},
                       {"avatarUrl", avatar_json(person->user)}});
  }
  // The `||` binds tighter than `?:`. The company's own address wins, the contact's fills in when
  // it is empty, and with neither the field is an empty string.
  const std::string email =
      !company.email.empty() || contact == nullptr ? company.email : contact->user.email;
  // memberCount has to stand before members: the entries are evaluated left to right, and after
  // the move the array would no longer give its size.
  return {{"id", organisation.id},
          {"name", organisation.name},
          {"description", organisation.description},
          {"logoUrl", logo_json(organisation)},
          {"memberCount", members.size()},
          {"members", std::move(members)},
          {"dateCreated", organisation.created_at},
          {"discipline", organisation.discipline},
          {"businessNumber", organisation.business_number},
          {"contactName", contact == nullptr ? std::string() : display_name(contact->user)},
          {"phone", company.phone},
          {"email", email},
          {"city", organisation.address.city},
          {"state", organisation.address.state},
          {"country", organisation.address.country},
          {"createdAt", organisation.created_at}};
}

// The template here is the one held on the organisation membership, where person_json sends the
// project template under the same keys.
nlohmann::json organisation_user_json(const OrganisationUser& member) {
  const User& user = member.user;
  return {{"id", user.id},
          {"organisationUserId", member.id},
          {"firstName", user.first_name},
          {"lastName", user.last_name},
          {"email", user.email},
          {"jobTitle", user.job_title},
          {"avatarUrl", avatar_json(user)},
          {"organisation", {{"id", member.organisation_id}, {"name", member.organisation_name}}},
          {"organisationUserStatus", "active"},
          {"permissionTemplateId",
           member.member_template ? nlohmann::json(member.member_template->id) : nullptr},
          {"permissionTemplateName",
           member.member_template ? nlohmann::json(member.member_template->name) : nullptr},
          {"dateCreated", member.created_at}};
}

nlohmann::json group_json(const DistributionGroup& group,
                          const std::map<std::string, nlohmann::json>& people_by_id) {
  nlohmann::json members = nlohmann::json::array();
  for (const std::string& user_id : group.member_user_ids) {
    // Ids without an entry in the map are skipped and not counted: three stored ids with two found
    // give two members and a memberCount of 2.
    if (const auto found = people_by_id.find(user_id); found != people_by_id.end()) {
      members.push_back(found->second);
    }
  }
  const std::size_t count = members.size();
  return {{"id", group.id},
          {"projectId", group.project_id},
          {"name", group.name},
          {"description", group.description},
          {"members", std::move(members)},
          {"memberCount", count},
          {"dateCreated", group.created_at}};
}

}  // namespace ostrel::service
