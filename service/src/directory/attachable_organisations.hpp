#pragma once

// Which organisations a caller may attach people to on a project. Nobody needs the consent of
// a company to be put into it here (no organisation asks for approval), so the choice is kept
// narrow: the guest companies the project's directory brought onto the project, and the
// companies on the project in which the caller may add people organisation-wide. A host
// company's own staff list is never opened to another company's project administrators.

#include <string>
#include <vector>

#include "ostrel/result.hpp"
#include "storage/directory_rows.hpp"

namespace ostrel::service {

class Storage;

Result<std::vector<ProjectOrganisation>> attachable_organisations(Storage& storage,
                                                                  const std::string& project_id,
                                                                  const User& caller);

}  // namespace ostrel::service
