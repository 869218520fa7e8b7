#pragma once

// The directory's people, companies, organisation members and groups in the shape the client
// reads them.

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "storage/directory_rows.hpp"

namespace ostrel::service {

// Is the person listed in the project's directory (`directory`/`visible_in_directory`)?
bool listed_in_directory(const DirectoryPerson& person);

// An organisation's logo as the directory sends it: the stored key or URL, null for none.
nlohmann::json logo_json(const Organisation& organisation);

// One row of the people table; `organisations` names the companies by id.
nlohmann::json person_json(const DirectoryPerson& person,
                           const std::map<std::string, Organisation>& organisations);

// One row of the project's organisations table, with the people on the project for it.
nlohmann::json project_organisation_json(const ProjectOrganisation& company,
                                         const std::vector<const DirectoryPerson*>& people);

// An organisation membership: the person, the organisation and its template.
nlohmann::json organisation_user_json(const OrganisationUser& member);

nlohmann::json group_json(const DistributionGroup& group,
                          const std::map<std::string, nlohmann::json>& people_by_id);

}  // namespace ostrel::service
