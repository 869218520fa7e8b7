#pragma once

// The calls every flat list shares: create, update, delete, the defaults and a project's
// switch, whether the scope comes from the body (organisation templates, which may name a
// project for its own entries) or from the path (a project's own entries).

#include "commercial_settings/commercial_settings_routes.hpp"
#include "commercial_settings/settings_access.hpp"
#include "storage/settings_rows.hpp"

namespace ostrel::service {

// POST with `organisationId` (and, where `allow_project`, `projectId`) in the body.
Reply create_entry_from_body(const CommercialSettingsRoutesDeps& deps, SettingKind kind,
                             RequestContext& context, bool allow_project);
// PUT/DELETE .../{id}: the entry's own organisation or project decides.
Reply update_entry_by_id(const CommercialSettingsRoutesDeps& deps, SettingKind kind,
                         RequestContext& context);
Reply delete_entry_by_id(const CommercialSettingsRoutesDeps& deps, SettingKind kind,
                         RequestContext& context);
// POST .../defaults with `organisationId`: the organisation's templates.
Reply create_defaults_from_body(const CommercialSettingsRoutesDeps& deps, SettingKind kind,
                                RequestContext& context);
// POST .../activate with `{kind}Id`, `projectId`, `isActive`.
Reply activate_from_body(const CommercialSettingsRoutesDeps& deps, SettingKind kind,
                         RequestContext& context);

// The same for routes under /api/projects/{projectId}/..., whose project the authoriser has
// checked (member with the manage code, not archived).
Reply create_project_entry(const CommercialSettingsRoutesDeps& deps, SettingKind kind,
                           RequestContext& context);
Reply update_project_entry(const CommercialSettingsRoutesDeps& deps, SettingKind kind,
                           RequestContext& context);
Reply delete_project_entry(const CommercialSettingsRoutesDeps& deps, SettingKind kind,
                           RequestContext& context);
Reply create_project_defaults(const CommercialSettingsRoutesDeps& deps, SettingKind kind,
                              RequestContext& context);
Reply activate_in_project(const CommercialSettingsRoutesDeps& deps, SettingKind kind,
                          RequestContext& context);

}  // namespace ostrel::service
