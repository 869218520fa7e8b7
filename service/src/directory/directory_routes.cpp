#include "directory/directory_routes.hpp"

#include <strings.h>
#include <algorithm>

#include "core/log.hpp"
#include "storage/storage.hpp"

namespace ostrel::service {

namespace {

std::string text_of(const nlohmann::json& body, std::string_view name) {
  const auto found = body.find(name);
  return found != body.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// Where a company is: its address's part, else the same field kept at the top of the record.
std::string place_of(const nlohmann::json& body, std::string_view name) {
  const auto address = body.find("address");
  if (address != body.end() && address->is_object()) {
    if (std::string value = text_of(*address, name); !value.empty()) {
      return value;
    }
  }
  return text_of(body, name);
}

nlohmann::json organisation_json(const Record& record) {
  const nlohmann::json& body = record.body.is_object() ? record.body : nlohmann::json::object();
  return {{"id", record.id},
          {"name", text_of(body, "name")},
          {"discipline", text_of(body, "discipline")},
          {"businessNumber", text_of(body, "businessNumber")},
          {"contactName", text_of(body, "contactName")},
          {"phone", text_of(body, "phone")},
          {"email", text_of(body, "email")},
          {"city", place_of(body, "city")},
          {"state", place_of(body, "state")},
          {"country", place_of(body, "country")},
          {"createdAt", record.created_at}};
}

Reply list_organisations(const DirectoryRoutesDeps& deps, RequestContext& context) {
  auto records = deps.storage.list_records(context.project->id, "directory_organisation");
  if (!records) {
    deps.log.error("directory: listing organisations: " + records.error().message);
    return failure(500, text::kInternalError);
  }
  nlohmann::json organisations = nlohmann::json::array();
  for (const Record& record : *records) {
    organisations.push_back(organisation_json(record));
  }
  // By name, as people look a company up.
  std::stable_sort(organisations.begin(), organisations.end(),
                   [](const nlohmann::json& a, const nlohmann::json& b) {
                     return ::strcasecmp(a["name"].get_ref<const std::string&>().c_str(),
                                         b["name"].get_ref<const std::string&>().c_str()) < 0;
                   });
  return success({{"organisations", std::move(organisations)}});
}

}  // namespace

std::vector<Route> directory_routes(const DirectoryRoutesDeps& deps) {
  return {
      Route{"GET", "/api/project/{organisationId}/{projectId}/directory/organisations",
            Access::project_member, PermissionRequirement{"directory", "can_view_directory"}, false,
            BodyKind::none,
            [deps](RequestContext& context) { return list_organisations(deps, context); }},
  };
}

}  // namespace ostrel::service
