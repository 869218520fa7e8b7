/*
 * Derives the member sets by filtering the full catalogues, and picks the set that a template
 * grants. filtered offers each code to a predicate; the two member functions supply predicates
 * that treat view codes by exclusion and other codes by inclusion. A new view code therefore
 * reaches members unless it is barred, while a new action code stays with administrators until it
 * is listed. Sets are built afresh on each call.
 */
#include "access/permission_templates.hpp"

#include <algorithm>
#include <array>

#include "access/permissions.hpp"

namespace ostrel::service {

namespace {

// rfind with position 0 can match only at the start, so this is a prefix test: can_view_mail
// passes, visible_in_directory does not.
bool is_view_code(std::string_view code) { return code.rfind("can_view_", 0) == 0; }

// The catalogue's codes that `keep` accepts, modules without any left out.
template <class Keep>
nlohmann::json filtered(const nlohmann::json& full, Keep keep) {
  // Starts as an object so that a filter that keeps nothing gives {} and not null.
  nlohmann::json set = nlohmann::json::object();
  for (const auto& [module, codes] : full.items()) {
    nlohmann::json kept = nlohmann::json::array();
    for (const nlohmann::json& code : codes) {
      if (keep(module, code.get_ref<const std::string&>())) {
        kept.push_back(code);
      }
    }
    if (!kept.empty()) {
      set[module] = std::move(kept);
    }
  }
  return set;
}

template <std::size_t N>
bool listed(const std::array<std::string_view, N>& list, std::string_view code) {
  return std::find(list.begin(), list.end(), code) != list.end();
}

}  // namespace

std::string_view template_scope_text(TemplateScope scope) {
  return scope == TemplateScope::organisation ? "organisation" : "project";
}

// The switch names every kind and has no default, so a compiler that checks enum switches can
// point here when a kind is added. template_kind_from_text must then learn the same word.
std::string_view template_kind_text(TemplateKind kind) {
  switch (kind) {
    case TemplateKind::administrator:
      return "administrator";
    case TemplateKind::member:
      return "member";
    case TemplateKind::custom:
      break;
  }
  return "custom";
}

// Matching is exact, so "Member" with a capital gives nullopt.
std::optional<TemplateKind> template_kind_from_text(std::string_view text) {
  if (text == "administrator") {
    return TemplateKind::administrator;
  }
  if (text == "member") {
    return TemplateKind::member;
  }
  if (text == "custom") {
    return TemplateKind::custom;
  }
  return std::nullopt;
}

nlohmann::json member_organisation_permissions() {
  // Running the organisation (its settings, tools, permissions, who may join) stays with
  // administrators.
  static constexpr std::array<std::string_view, 4> kAdminModules = {
      "settings", "tools", "permissions", "user_applications"};
  // Listing a code that the organisation catalogue lacks has no effect, as filtered only chooses
  // among existing codes.
  static constexpr std::array<std::string_view, 5> kActions = {
      "can_upload_documents", "can_create_equipment", "can_create_permits",
      "can_create_method_statements", "can_edit_whiteboards"};
  return filtered(
      full_organisation_permissions(), [](std::string_view module, std::string_view code) {
        // View codes are judged by their module, actions by the code itself. In settings,
        // can_view_settings falls to the module list and the other three codes are not in
        // kActions, so the whole module drops out; permits keeps can_view_permits and
        // can_create_permits but loses can_manage_permits.
        return is_view_code(code) ? !listed(kAdminModules, module) : listed(kActions, code);
      });
}

nlohmann::json member_project_permissions() {
  static constexpr std::array<std::string_view, 3> kAdminViews = {
      "can_view_settings", "can_view_tools", "can_view_permissions"};
  static constexpr std::array<std::string_view, 22> kActions = {
      "visible_in_directory",    "can_upload_documents",  "can_send_mail",
      "can_create_ai_chat",      "can_upload_photos",     "can_create_sds",
      "can_create_equipment",    "can_create_permits",    "can_create_method_statements",
      "can_create_inductions",   "can_create_site_diary", "can_create_site_messages",
      "can_execute_inspections", "can_create_incidents",  "can_create_observations",
      "can_create_submittals",   "can_create_bookings",   "can_create_meetings",
      "can_create_tasks",        "can_edit_whiteboards",  "can_submit_progress_claims",
      "can_submit_variations"};
  // Here view codes are barred by code and the module is ignored. directory keeps
  // can_view_directory and visible_in_directory, the latter only because kActions lists it, and
  // loses its three managing codes.
  return filtered(full_project_permissions(), [](std::string_view, std::string_view code) {
    return is_view_code(code) ? !listed(kAdminViews, code) : listed(kActions, code);
  });
}

nlohmann::json template_permissions(TemplateScope scope, TemplateKind kind,
                                    const nlohmann::json& stored) {
  const bool organisation = scope == TemplateScope::organisation;
  switch (kind) {
    case TemplateKind::administrator:
      return organisation ? full_organisation_permissions() : full_project_permissions();
    case TemplateKind::member:
      return organisation ? member_organisation_permissions() : member_project_permissions();
    case TemplateKind::custom:
      break;
  }
  // Only a custom template reads `stored`; if that is null or an array, the result is an empty
  // object, which grants nothing.
  return stored.is_object() ? stored : nlohmann::json::object();
}

bool holds_every_code(const nlohmann::json& set, TemplateScope scope) {
  // Kept in a local because items() merely refers to the json it is called on, and looping over
  // the items of a temporary would leave that reference dangling.
  const nlohmann::json full = scope == TemplateScope::organisation ? full_organisation_permissions()
                                                                   : full_project_permissions();
  for (const auto& [module, codes] : full.items()) {
    for (const auto& code : codes) {
      if (!holds_permission(set, module, code.get_ref<const std::string&>())) {
        return false;
      }
    }
  }
  return true;
}

}  // namespace ostrel::service
