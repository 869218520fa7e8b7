// The attach dialog's source lists. The documents source lists the project's register
// documents; every other reference type answers an empty list marked `available: false` at the
// path its module will serve, until that module keeps records and takes the path over (the
// route table refuses two routes for one path, so its entry here has to go then).

#include <array>
#include <string_view>

#include "access/permissions.hpp"
#include "core/log.hpp"
#include "references/document_references.hpp"
#include "references/reference_kinds.hpp"
#include "references/reference_routes.hpp"
#include "storage/storage.hpp"

namespace ostrel::service {

namespace {

// How each module's list will answer: the fields of its reply, here all empty.
// (Contracts are listed by the contract register itself, under contractsData.)
enum class ListShape { data, contracts, mail, photos, procurement };

struct PendingSource {
  std::string_view reference_type;
  std::string_view pattern;
  ListShape shape = ListShape::data;
};

constexpr std::array kPendingSources = {
    PendingSource{"whiteboard", "/api/whiteboard/{organisationId}/project/{projectId}"},
    PendingSource{"mail", "/api/project/{organisationId}/{projectId}/mail/inbox", ListShape::mail},
    PendingSource{"project-photo", "/api/project/{organisationId}/{projectId}/photos",
                  ListShape::photos},
    // organisationId and projectId come in the query.
    PendingSource{"procurement", "/api/procurement/packages", ListShape::procurement},
    PendingSource{"meeting", "/api/meetings/{organisationId}/{projectId}"},
    PendingSource{"observation", "/api/observations/{organisationId}/{projectId}"},
    PendingSource{"submittal", "/api/submittals/{organisationId}/{projectId}"},
    PendingSource{"incident", "/api/incidents/{organisationId}/{projectId}"},
    PendingSource{"inspection", "/api/inspections/{organisationId}/{projectId}/inspections"},
    PendingSource{"permit", "/api/permits/{organisationId}/{projectId}"},
    PendingSource{"method_statement", "/api/method-statements/{organisationId}/{projectId}"},
    PendingSource{"induction", "/api/inductions/{organisationId}/{projectId}"},
    PendingSource{"sds", "/api/sds/{organisationId}/{projectId}"},
    PendingSource{"equipment", "/api/equipment/{organisationId}/{projectId}"},
    PendingSource{"site_diary", "/api/sitediary/{organisationId}/{projectId}"},
    PendingSource{"site_message", "/api/site-messages/{organisationId}/{projectId}"},
    PendingSource{"booking", "/api/bookings/{organisationId}/{projectId}"},
};

nlohmann::json empty_list(ListShape shape) {
  const nlohmann::json none = nlohmann::json::array();
  switch (shape) {
    case ListShape::data:
      return {{"data", none}, {"available", false}};
    case ListShape::contracts:
      return {{"contractsData", {{"data", none}}}, {"available", false}};
    case ListShape::mail:
      return {{"items", none}, {"available", false}};
    case ListShape::photos:
      return {{"photos", none}, {"albums", none}, {"breadcrumbs", none}, {"available", false}};
    case ListShape::procurement:
      return {{"packages", none}, {"available", false}};
  }
  return {{"data", none}, {"available", false}};
}

PermissionRequirement view_right(std::string_view reference_type) {
  const ReferenceKind* kind = find_reference_kind(reference_type);
  return {std::string(kind->module), std::string(kind->view_code)};
}

Reply document_register(const ReferenceRoutesDeps& deps, RequestContext& context) {
  auto records = deps.storage.list_recent_records(context.project->id, "document");
  if (!records) {
    deps.log.error("references: listing documents: " + records.error().message);
    return failure(500, text::kInternalError);
  }
  nlohmann::json rows = nlohmann::json::array();
  for (const Record& record : *records) {
    if (is_register_document(record)) {
      rows.push_back(document_register_row(record));
    }
  }
  // Every document is its own current revision until documents carry revisions.
  return success({{"documents", {{"data", rows}}}, {"allDocuments", rows}});
}

}  // namespace

std::vector<Route> reference_source_routes(const ReferenceRoutesDeps& deps) {
  std::vector<Route> routes;
  routes.push_back(
      Route{"GET", "/api/project/{organisationId}/{projectId}/documents/register",
            Access::project_member, view_right("document"), false, BodyKind::none,
            [deps](RequestContext& context) { return document_register(deps, context); }});
  for (const PendingSource& source : kPendingSources) {
    const nlohmann::json reply = empty_list(source.shape);
    routes.push_back(Route{"GET", std::string(source.pattern), Access::project_member,
                           view_right(source.reference_type), false, BodyKind::none,
                           [reply](RequestContext&) { return success(reply); }});
  }
  return routes;
}

}  // namespace ostrel::service
