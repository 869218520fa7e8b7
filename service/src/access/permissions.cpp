/*
 * Holds the fixed catalogues of permission codes for projects and for organisations, turns them
 * into JSON sets, and tests whether a set holds a code. The sets built here have the shape that
 * holds_permission reads, so either kind can be checked by it directly. Codes are compared as
 * exact strings, so a code must be spelt alike in the catalogue, in a member's set and in a
 * route's requirement.
 */
#include "access/permissions.hpp"

#include <string_view>
#include <vector>

namespace ostrel::service {

namespace {

// The views point at string literals, which last as long as the program. An entry made from a
// temporary string would dangle.
struct ModuleCodes {
  std::string_view module;
  std::vector<std::string_view> codes;
};

// Kept in one place so that the permission templates can be built from it later.
const std::vector<ModuleCodes>& project_catalogue() {
  // Built on the first call, and C++ makes concurrent first callers wait for that one
  // initialisation. Each module key must appear once, because to_permission_set assigns to the key
  // and a second entry would replace the first one's codes. The can_view_ prefix carries meaning
  // too: the member templates grant such codes unless they are barred, so an action must not be
  // named that way.
  static const std::vector<ModuleCodes> catalogue = {
      {"directory",
       {"can_view_directory", "can_add_people", "can_remove_people", "can_manage_roles",
        "visible_in_directory"}},
      {"mail", {"can_view_mail", "can_send_mail", "can_manage_mail_templates"}},
      {"ai_chat", {"can_view_ai_chat", "can_create_ai_chat"}},
      {"documents",
       {"can_view_documents", "can_upload_documents", "can_register_documents",
        "can_delete_documents", "can_review_documents", "can_revise_documents"}},
      {"procurement",
       {"can_view_procurement", "can_create_procurement", "can_edit_procurement",
        "can_delete_procurement", "can_manage_procurement_workflows"}},
      {"contracts",
       {"can_view_contracts", "can_create_contracts", "can_edit_contracts", "can_delete_contracts",
        "can_manage_budget", "can_submit_progress_claims", "can_approve_progress_claims",
        "can_submit_variations", "can_approve_variations"}},
      {"inspections",
       {"can_view_inspections", "can_execute_inspections", "can_manage_inspections",
        "can_manage_issues", "can_resolve_issues"}},
      {"incidents", {"can_view_incidents", "can_create_incidents", "can_manage_incidents"}},
      {"observations",
       {"can_view_observations", "can_create_observations", "can_manage_observations"}},
      {"sds", {"can_view_sds", "can_create_sds", "can_manage_sds"}},
      {"equipment", {"can_view_equipment", "can_create_equipment", "can_manage_equipment"}},
      {"permits", {"can_view_permits", "can_create_permits", "can_manage_permits"}},
      {"submittals",
       {"can_view_submittals", "can_create_submittals", "can_review_submittals",
        "can_manage_submittals"}},
      {"program", {"can_view_program", "can_create_program", "can_manage_program"}},
      {"bookings",
       {"can_view_bookings", "can_create_bookings", "can_manage_bookings", "can_approve_bookings"}},
      {"method_statements",
       {"can_view_method_statements", "can_create_method_statements",
        "can_manage_method_statements"}},
      {"inductions", {"can_view_inductions", "can_create_inductions", "can_manage_inductions"}},
      {"site_diary", {"can_view_site_diary", "can_create_site_diary", "can_manage_site_diary"}},
      {"site_messages",
       {"can_view_site_messages", "can_create_site_messages", "can_manage_site_messages"}},
      {"photos", {"can_view_photos", "can_upload_photos", "can_manage_photos"}},
      {"meetings",
       {"can_view_meetings", "can_create_meetings", "can_edit_meetings", "can_delete_meetings",
        "can_manage_meeting_actions"}},
      {"whiteboard", {"can_view_whiteboards", "can_edit_whiteboards"}},
      {"calendar", {"can_view_calendar", "can_manage_calendar"}},
      {"tasks", {"can_view_tasks", "can_create_tasks", "can_edit_tasks", "can_delete_tasks"}},
      {"reports", {"can_view_reports", "can_manage_reports"}},
      {"settings", {"can_view_settings", "can_manage_settings"}},
      {"tools", {"can_view_tools", "can_manage_tools"}},
      {"permissions", {"can_view_permissions", "can_manage_permissions"}},
  };
  return catalogue;
}

// Module keys recur in both catalogues but their codes can differ: directory has
// visible_in_directory only for projects, and settings has can_create_projects and
// can_delete_projects only here. A set must therefore be compared with the catalogue of its own
// scope.
const std::vector<ModuleCodes>& organisation_catalogue() {
  static const std::vector<ModuleCodes> catalogue = {
      {"directory",
       {"can_view_directory", "can_add_people", "can_remove_people", "can_manage_roles"}},
      {"documents",
       {"can_view_documents", "can_upload_documents", "can_register_documents",
        "can_delete_documents", "can_review_documents", "can_revise_documents"}},
      {"tenders",
       {"can_view_tenders", "can_create_tenders", "can_edit_tenders", "can_delete_tenders"}},
      {"whiteboard", {"can_view_whiteboards", "can_edit_whiteboards"}},
      {"equipment", {"can_view_equipment", "can_create_equipment", "can_manage_equipment"}},
      {"permits", {"can_view_permits", "can_create_permits", "can_manage_permits"}},
      {"method_statements",
       {"can_view_method_statements", "can_create_method_statements",
        "can_manage_method_statements"}},
      {"reports", {"can_view_reports", "can_manage_reports"}},
      {"settings",
       {"can_view_settings", "can_manage_settings", "can_create_projects", "can_delete_projects"}},
      {"tools", {"can_view_tools", "can_manage_tools"}},
      {"permissions", {"can_view_permissions", "can_manage_permissions"}},
      {"user_applications", {"can_view_user_applications", "can_manage_user_applications"}},
  };
  return catalogue;
}

// The object's keys come out sorted by name, as nlohmann::json keeps them by default, while each
// array keeps the catalogue's order. The calendar entry becomes {"calendar": ["can_view_calendar",
// "can_manage_calendar"]}.
nlohmann::json to_permission_set(const std::vector<ModuleCodes>& catalogue) {
  nlohmann::json set = nlohmann::json::object();
  for (const auto& [module, codes] : catalogue) {
    // The assignment gives a reference to the array now inside the set, so the loop fills it in
    // place. Assigning an array first matters because a new key starts as null, and a module
    // without codes would stay null.
    auto& list = set[std::string(module)] = nlohmann::json::array();
    for (std::string_view code : codes) {
      list.push_back(std::string(code));
    }
  }
  return set;
}

}  // namespace

// Module and code must match together: can_view_tasks held under reports does not satisfy a check
// for tasks. Malformed input gives false and does not throw.
bool holds_permission(const nlohmann::json& permission_set, std::string_view module,
                      std::string_view code) {
  if (!permission_set.is_object()) {
    return false;
  }
  // find is used because operator[] on a const object has undefined behaviour for a missing key;
  // here an unknown module simply means the code is not held.
  const auto found = permission_set.find(module);
  if (found == permission_set.end() || !found->is_array()) {
    return false;
  }
  for (const auto& held : *found) {
    // is_string must be tested first, since get_ref throws on another type. In ["can_view_tasks",
    // 7] the number is passed over and the search goes on.
    if (held.is_string() && held.get_ref<const std::string&>() == code) {
      return true;
    }
  }
  return false;
}

// Each call builds a new set, so a caller may change its copy without affecting the catalogue, but
// one that checks many codes should build it once and keep it.
nlohmann::json full_project_permissions() { return to_permission_set(project_catalogue()); }

// Project-only modules such as tasks and photos are absent, so this set does not hold their codes.
nlohmann::json full_organisation_permissions() {
  return to_permission_set(organisation_catalogue());
}

}  // namespace ostrel::service
