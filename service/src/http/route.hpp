#pragma once

// One entry of the route table: method, path pattern with {param} segments, who may call it,
// what body it takes, and the handler that runs once the caller has been let through.

#include <cstddef>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "access/permissions.hpp"
#include "http/envelope.hpp"
#include "storage/rows.hpp"

namespace ostrel::service {

enum class Access {
  anyone,
  signed_in,
  // A member of the organisation named by `organisationId` (path parameter or query).
  organisation_member,
  // A member of the project named by `projectId` (path or query); with `organisationId` also
  // given, the project must belong to it. Writes to an archived project are refused.
  project_member,
};

enum class BodyKind {
  none,
  json,       // parsed once, limited in size
  multipart,  // streamed to the handler through RequestContext::upload
  form,       // application/x-www-form-urlencoded (the service's own pages), limited in size
};

// A streamed multipart body.
class UploadSource {
 public:
  struct Part {
    std::string name;
    std::string filename;
    std::string content_type;
  };
  virtual ~UploadSource() = default;
  virtual bool is_multipart() const = 0;
  // Calls on_part as each part starts and on_data with its bytes; false if the body could not
  // be read to its end or a callback returned false.
  virtual bool read(const std::function<bool(const Part&)>& on_part,
                    const std::function<bool(const char*, std::size_t)>& on_data) = 0;
};

struct RequestContext {
  std::string method;
  std::map<std::string, std::string, std::less<>> params;  // path parameters, decoded once
  std::multimap<std::string, std::string, std::less<>> query;
  std::function<std::string(std::string_view)> header;  // request header by name ("" if absent)
  // The peer's address as the socket reports it (never taken from a header the client sends).
  std::string remote_address;

  // Filled by the authorisation step, as far as the route's access level asks.
  std::optional<User> user;
  std::optional<Organisation> organisation;
  std::optional<Project> project;
  nlohmann::json permissions;  // the caller's set in that project, else in that organisation

  nlohmann::json body;             // a BodyKind::json route's parsed body (null when empty)
  UploadSource* upload = nullptr;  // a BodyKind::multipart route's body
  std::multimap<std::string, std::string, std::less<>> form;  // a BodyKind::form route's fields

  std::optional<std::string> query_value(std::string_view name) const;
  std::optional<std::string> form_value(std::string_view name) const;
  // A path parameter, else the query value of the same name.
  std::optional<std::string> named_value(std::string_view name) const;
};

using Handler = std::function<Reply(RequestContext&)>;

struct Route {
  std::string method;
  std::string pattern;
  Access access = Access::signed_in;
  std::optional<PermissionRequirement> permission;
  // organisation_member / project_member routes that may be called without naming either: the
  // caller's own organisation (users.organisation_id) is used, and membership of it required.
  bool own_organisation_when_unnamed = false;
  BodyKind body = BodyKind::none;
  Handler handler;
  // A POST that only reads (its question is too large for a query string): an archived
  // project, read-only as it is, still answers it.
  bool reads_only = false;
};

bool is_write_method(std::string_view method);

}  // namespace ostrel::service
