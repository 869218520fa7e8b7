#pragma once

// Turns references into what the referring record shows: a reference resolves only to a record
// of its type in the caller's project that the caller may view. Everything else (an unknown
// type or id, a record of another project or organisation, a module the caller may not view)
// reads as missing, so a reference never tells anything about another project.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "ostrel/result.hpp"
#include "references/reference_kinds.hpp"
#include "storage/rows.hpp"

namespace ostrel::service {

class Storage;

struct ReferenceRequest {
  std::string type;
  std::string id;
};

struct ResolvedReference {
  ReferenceRequest reference;
  std::optional<ReferenceDescription> found;  // none: missing
};

// Where references are resolved: the project and the caller's permission set in it.
struct ReferenceScope {
  const Project& project;
  const nlohmann::json& permissions;
  // The caller; kinds with records hidden from some members (contracts) resolve only with it.
  const User* user = nullptr;
};

Result<std::optional<ReferenceDescription>> resolve_reference(Storage& storage,
                                                              const ReferenceScope& scope,
                                                              const ReferenceRequest& reference);

// One result per distinct (type, id) pair, in the order first asked.
Result<std::vector<ResolvedReference>> resolve_references(
    Storage& storage, const ReferenceScope& scope, const std::vector<ReferenceRequest>& references);

// {referenceType, referenceId, modulePath, displayNumber, displayName, status, fileSize,
// contentType, missing}; a missing reference has every other field null.
nlohmann::json resolved_reference_json(const ResolvedReference& resolved);

}  // namespace ostrel::service
