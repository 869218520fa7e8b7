/*
 * Declares the bundle of dependencies that the features' routes need and the function that turns
 * it into the route table. The caller fills the bundle and passes it to all_routes, which hands
 * its members on to the matching route functions. A member wrapped in optional also works as a
 * switch: left empty, it keeps that feature's routes out of the table.
 */
#pragma once

// Gathers every feature's routes into the one route table. A feature adds its routes here.

#include <optional>
#include <vector>

#include "account/account_routes.hpp"
#include "applications/application_routes.hpp"
#include "auth/auth_routes.hpp"
#include "commercial_settings/commercial_settings_routes.hpp"
#include "context/layout_routes.hpp"
#include "contracts/contract_routes.hpp"
#include "contracts/contract_settings_routes.hpp"
#include "dashboard/dashboard_routes.hpp"
#include "demo/demo_routes.hpp"
#include "directory/directory_routes.hpp"
#include "files/file_routes.hpp"
#include "http/route.hpp"
#include "mail/outbox_pages.hpp"
#include "navigation/navigation_routes.hpp"
#include "onboarding/onboarding_routes.hpp"
#include "organisations/organisation_routes.hpp"
#include "presets/preset_routes.hpp"
#include "program/program_routes.hpp"
#include "projects/project_routes.hpp"
#include "records/record_routes.hpp"
#include "references/reference_routes.hpp"
#include "updates/desktop_update_routes.hpp"
#include "workflows/workflow_routes.hpp"

namespace ostrel::service {

// This is an aggregate, so positional initialisers follow the member order and a member inserted
// in the middle shifts those behind it. references and records hold C++ references, so they must
// be supplied and the struct cannot be default-constructed.
struct RouteCatalogueDeps {
  FileRoutesDeps files;
  AuthRoutesDeps auth;
  AccountRoutesDeps account;
  OnboardingRoutesDeps onboarding;
  LayoutRoutesDeps layout;
  ApplicationRoutesDeps applications;
  DemoRoutesDeps demo;
  OrganisationRoutesDeps organisations;
  ProjectRoutesDeps projects;
  NavigationRoutesDeps navigation;
  DashboardRoutesDeps dashboard;
  PresetRoutesDeps presets;
  DirectoryRoutesDeps directory;
  ReferenceRoutesDeps references;
  RecordRoutesDeps records;
  std::optional<OutboxPagesDeps> outbox_pages;  // only when the outbox pages are switched on
  // From here on the members have defaults, so an initialiser may stop before them.
  DesktopUpdateRoutesDeps desktop_updates = {};
  std::optional<ProgramRoutesDeps> programs = std::nullopt;
  std::optional<WorkflowRoutesDeps> workflows = std::nullopt;
  std::optional<CommercialSettingsRoutesDeps> commercial_settings = std::nullopt;
  std::optional<ContractRoutesDeps> contracts = std::nullopt;
  std::optional<ContractSettingsRoutesDeps> contract_settings = std::nullopt;
};

std::vector<Route> all_routes(const RouteCatalogueDeps& deps);

}  // namespace ostrel::service
