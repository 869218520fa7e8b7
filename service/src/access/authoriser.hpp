#pragma once

// Decides, before any handler runs, whether the caller may use a route: resolves the session,
// the organisation and project the request names, membership, permission codes and the
// archived state. Handlers whose resource names its own owner (stored files) ask it too.

#include <optional>
#include <string>

#include "http/route.hpp"
#include "ostrel/result.hpp"

namespace ostrel::service {

class Storage;
class Sessions;

struct Refusal {
  int status = 403;
  std::string message;
};

class Authoriser {
 public:
  Authoriser(Storage& storage, Sessions& sessions) : storage_(storage), sessions_(sessions) {}

  // Fills context.user / organisation / project / permissions; a refusal when the caller may
  // not go on; an error when the check itself failed.
  Result<std::optional<Refusal>> authorise(const Route& route, RequestContext& context,
                                           const std::optional<std::string>& session_token) const;

  // May this user read (or, with `write`, change) something owned by the organisation or,
  // when given, the project? Non-members get a 404 refusal, so the thing's existence is not
  // revealed; writes to an archived project a 403.
  Result<std::optional<Refusal>> check_owner_access(const User& user,
                                                    const std::string& organisation_id,
                                                    const std::optional<std::string>& project_id,
                                                    bool write) const;

 private:
  Result<std::optional<Refusal>> authorise_organisation(const Route& route,
                                                        RequestContext& context) const;
  Result<std::optional<Refusal>> authorise_project(const Route& route,
                                                   RequestContext& context) const;

  Storage& storage_;
  Sessions& sessions_;
};

}  // namespace ostrel::service
