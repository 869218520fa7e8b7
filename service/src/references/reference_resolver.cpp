/*
 * Resolves references against stored records and turns the outcome into JSON. resolve_references
 * drops repeated pairs and passes the others to resolve_reference, which checks the type, the
 * permission, the record's project and the kind's own visibility rule before it describes the
 * record. An empty optional means missing, whatever the reason, while an error means that the
 * lookup or the visibility check failed. resolved_reference_json writes the same set of fields for
 * found and missing references.
 */
#include "references/reference_resolver.hpp"

#include <set>
#include <utility>

#include "access/permissions.hpp"
#include "storage/storage.hpp"

namespace ostrel::service {

namespace {

nlohmann::json or_null(const std::optional<std::string>& value) {
  return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

}  // namespace

Result<std::optional<ReferenceDescription>> resolve_reference(Storage& storage,
                                                              const ReferenceScope& scope,
                                                              const ReferenceRequest& reference) {
  using Found = std::optional<ReferenceDescription>;
  const ReferenceKind* kind = find_reference_kind(reference.type);
  // These checks come before the lookup, so a caller without the view code causes no storage read.
  // The null test must stay first, since the later ones dereference kind.
  if (kind == nullptr || !has_records(*kind) || reference.id.empty() ||
      !holds_permission(scope.permissions, kind->module, kind->view_code)) {
    return Found();
  }
  auto record = storage.find_record(reference.id);
  if (!record) {
    return record.error();
  }
  if (!*record) {
    return Found();
  }
  const Record& found = **record;
  // The lookup goes by id alone, so kind and project are compared here: a contract's id sent with
  // type "document" reads as missing.
  if (found.kind != kind->record_kind || found.project_id != scope.project.id ||
      found.organisation_id != scope.project.organisation_id) {
    return Found();
  }
  if (kind->visible != nullptr) {
    // Without a user the visibility rule cannot be asked, so the record counts as hidden.
    if (scope.user == nullptr) {
      return Found();
    }
    auto visible = kind->visible(storage, scope.project, *scope.user, scope.permissions, found);
    if (!visible) {
      return visible.error();
    }
    if (!*visible) {
      return Found();
    }
  }
  return Found(kind->describe(found));
}

Result<std::vector<ResolvedReference>> resolve_references(
    Storage& storage, const ReferenceScope& scope,
    const std::vector<ReferenceRequest>& references) {
  std::vector<ResolvedReference> resolved;
  std::set<std::pair<std::string, std::string>> seen;
  for (const ReferenceRequest& reference : references) {
    // emplace reports false for a pair already in the set: (document, a), (document, b),
    // (document, a) gives two results.
    if (!seen.emplace(reference.type, reference.id).second) {
      continue;
    }
    auto found = resolve_reference(storage, scope, reference);
    if (!found) {
      // One failure ends the whole call and discards the results gathered so far.
      return found.error();
    }
    resolved.push_back(ResolvedReference{reference, std::move(*found)});
  }
  return resolved;
}

nlohmann::json resolved_reference_json(const ResolvedReference& resolved) {
  nlohmann::json reply = {{"referenceType", resolved.reference.type},
                          {"referenceId", resolved.reference.id},
                          {"modulePath", nullptr},
                          {"displayNumber", nullptr},
                          {"displayName", nullptr},
                          {"status", nullptr},
                          {"fileSize", nullptr},
                          {"contentType", nullptr},
                          {"missing", !resolved.found.has_value()}};
  if (const auto& found = resolved.found) {
    reply["modulePath"] = found->module_path;
    reply["displayNumber"] = or_null(found->display_number);
    reply["displayName"] = or_null(found->display_name);
    reply["status"] = or_null(found->status);
    reply["fileSize"] =
        found->file_size ? nlohmann::json(*found->file_size) : nlohmann::json(nullptr);
    reply["contentType"] = or_null(found->content_type);
  }
  return reply;
}

}  // namespace ostrel::service
