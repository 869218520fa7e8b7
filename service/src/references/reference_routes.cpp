/*
 * Serves the POST route that resolves a batch of references. The handler checks the whole body
 * first, then makes a single resolve_references call with the project, permissions and user from
 * the request context. Malformed input gives a 400, while a failed lookup is logged with its
 * message and reaches the caller only as a general 500.
 */
#include "references/reference_routes.hpp"

#include "core/log.hpp"
#include "references/reference_resolver.hpp"

namespace ostrel::service {

namespace {

// The pointer leads into the given JSON and is valid only while that object lives; null covers
// both a missing and a non-text member.
const std::string* text_member(const nlohmann::json& object, std::string_view name) {
  const auto found = object.find(name);
  return found != object.end() && found->is_string() ? &found->get_ref<const std::string&>()
                                                     : nullptr;
}

Reply resolve(const ReferenceRoutesDeps& deps, RequestContext& context) {
  const nlohmann::json& body = context.body;
  if (!body.is_object()) {
    return failure(400, text::kBadRequest);
  }
  const auto list = body.find("references");
  if (list == body.end() || !list->is_array()) {
    return failure(400, text::kBadRequest);
  }
  // The limit counts entries before duplicates are dropped, so 201 copies of one reference are
  // refused.
  if (list->size() > kMaxResolvedReferences) {
    return failure(400, text::kTooManyReferences);
  }
  std::vector<ReferenceRequest> asked;
  asked.reserve(list->size());
  for (const nlohmann::json& item : *list) {
    const std::string* type = item.is_object() ? text_member(item, "referenceType") : nullptr;
    const std::string* id = item.is_object() ? text_member(item, "referenceId") : nullptr;
    // One malformed entry rejects the whole batch, but an empty string passes here and later
    // resolves as missing.
    if (type == nullptr || id == nullptr) {
      return failure(400, text::kBadRequest);
    }
    asked.push_back(ReferenceRequest{*type, *id});
  }
  auto resolved = resolve_references(
      deps.storage, {*context.project, context.permissions, &*context.user}, asked);
  if (!resolved) {
    deps.log.error("references: resolving: " + resolved.error().message);
    return failure(500, text::kInternalError);
  }
  nlohmann::json data = nlohmann::json::array();
  for (const ResolvedReference& reference : *resolved) {
    data.push_back(resolved_reference_json(reference));
  }
  return success_data(std::move(data));
}

}  // namespace

// The handler copies deps, which holds only references, so the storage and the log must outlive
// the returned routes.
std::vector<Route> reference_routes(const ReferenceRoutesDeps& deps) {
  // Each reference is checked against the caller's view codes, so the route itself needs none.
  return {
      Route{"POST", "/api/project/{organisationId}/{projectId}/resolve-references",
            Access::project_member, std::nullopt, false, BodyKind::json,
            [deps](RequestContext& context) { return resolve(deps, context); },
            /*reads_only=*/true},
  };
}

}  // namespace ostrel::service
