// Permission templates and the memberships that name them.

#include "core/clock.hpp"
#include "core/random_ids.hpp"
#include "storage/storage.hpp"
#include "storage/storage_internal.hpp"

namespace ostrel::service {

using namespace storage_detail;

namespace {

// Manages permission templates and the memberships that name them. Each organisation gets its
// built-in templates from the table below; assigning one stores its id in the member row, and
// read_member_permissions later turns that id into actual permissions. Rights that come from a
// template are therefore worked out on each read and not copied into the member row. The built-in
// rows must exist before a member can be assigned to them.
struct BuiltIn {
  TemplateScope scope;
  std::string_view name;
  TemplateKind kind;
};

// Both scopes need both kinds, because assign_builtin_template searches by scope and kind and
// fails if it finds nothing.
constexpr BuiltIn kBuiltIns[] = {
    {TemplateScope::organisation, kAdministratorTemplateName, TemplateKind::administrator},
    {TemplateScope::organisation, kMemberTemplateName, TemplateKind::member},
    {TemplateScope::project, kAdministratorTemplateName, TemplateKind::administrator},
    {TemplateScope::project, kMemberTemplateName, TemplateKind::member},
};

// Text other than "project" counts as organisation scope.
TemplateScope scope_from_text(std::string_view text) {
  return text == "project" ? TemplateScope::project : TemplateScope::organisation;
}

}  // namespace

namespace storage_detail {

// Can be run again for the same organisation: a template with the same scope and name is left as
// it is. The stored set starts empty, and the kind column is what marks the row as administrator
// or member. Without a surrounding transaction, a failure midway leaves the earlier rows in place.
Result<void> insert_builtin_templates(sqlite::Connection& connection,
                                      const std::string& organisation_id) {
  const std::string now = now_iso();
  for (const BuiltIn& built_in : kBuiltIns) {
    auto done = execute(connection,
                        "INSERT INTO permission_templates (id, organisation_id, scope, name, kind, "
                        "permissions, created_at) VALUES (?, ?, ?, ?, ?, '{}', ?) "
                        "ON CONFLICT (organisation_id, scope, name) DO NOTHING",
                        random_id(), organisation_id, template_scope_text(built_in.scope),
                        built_in.name, template_kind_text(built_in.kind), now);
    if (!done) {
      return done;
    }
  }
  return {};
}

// Finds the template and then inserts the member or switches an existing one to it. For a project,
// scope_id is the project's id, and the template comes from the organisation that owns the
// project.
Result<void> assign_builtin_template(sqlite::Connection& connection, MembershipScope scope,
                                     const std::string& scope_id, const std::string& user_id,
                                     TemplateKind kind) {
  const bool organisation = scope == MembershipScope::organisation;
  // Both queries take the same two values, so one argument list serves either. If several
  // templates share the kind, the one with the lowest rowid is used.
  auto template_id = query_one<std::string>(
      connection,
      organisation ? "SELECT t.id FROM permission_templates t WHERE t.organisation_id = ? "
                     "AND t.scope = 'organisation' AND t.kind = ? ORDER BY t.rowid LIMIT 1"
                   : "SELECT t.id FROM projects p JOIN permission_templates t "
                     "ON t.organisation_id = p.organisation_id WHERE p.id = ? "
                     "AND t.scope = 'project' AND t.kind = ? ORDER BY t.rowid LIMIT 1",
      [](const sqlite::Statement& row) { return row.column_text(0); }, scope_id,
      template_kind_text(kind));
  if (!template_id) {
    return template_id.error();
  }
  // Also reached for an unknown project, since the join then finds no row. Nothing has been
  // written yet.
  if (!*template_id) {
    return make_error("no built-in " + std::string(template_kind_text(kind)) + " template for " +
                      scope_id);
  }
  // The stored set is emptied: should the template ever go, the member holds nothing.
  return execute(connection,
                 organisation
                     ? "INSERT INTO organisation_members (organisation_id, user_id, permissions, "
                       "created_at, template_id) VALUES (?, ?, '{}', ?, ?) "
                       "ON CONFLICT (organisation_id, user_id) DO UPDATE SET "
                       "permissions = '{}', template_id = excluded.template_id"
                     : "INSERT INTO project_members (project_id, user_id, permissions, "
                       "created_at, template_id) VALUES (?, ?, '{}', ?, ?) "
                       "ON CONFLICT (project_id, user_id) DO UPDATE SET "
                       "permissions = '{}', template_id = excluded.template_id",
                 scope_id, user_id, now_iso(), **template_id);
}

// Reads five columns from the given index: the member's own set, then the template's id, name,
// kind and set. A single membership starts at 2 and uses 2 to 6; the organisation listing starts
// at 17 and uses 17 to 21. The order has to match kMembershipColumns.
std::pair<nlohmann::json, std::optional<MemberTemplate>> read_member_permissions(
    const sqlite::Statement& row, int first, TemplateScope scope) {
  // No template: the member's own stored set applies as it is.
  if (row.column_is_null(first + 1)) {
    return {parse_json_column(row.column_text(first)), std::nullopt};
  }
  MemberTemplate member_template;
  member_template.id = row.column_text(first + 1);
  member_template.name = row.column_text(first + 2);
  // An unknown kind grants only what the template stores, never more.
  member_template.kind =
      template_kind_from_text(row.column_text(first + 3)).value_or(TemplateKind::custom);
  // The member's own set is ignored here. Since this runs on each read, a change to a template
  // reaches its members without touching their rows.
  nlohmann::json permissions = template_permissions(scope, member_template.kind,
                                                    parse_json_column(row.column_text(first + 4)));
  return {std::move(permissions), std::move(member_template)};
}

}  // namespace storage_detail

// Replaces any permissions set directly before; put_organisation_member is the way back to an
// explicit set.
Result<void> Storage::put_organisation_member_as(const std::string& organisation_id,
                                                 const std::string& user_id, TemplateKind kind) {
  auto connection = pool_->acquire();
  return assign_builtin_template(*connection, MembershipScope::organisation, organisation_id,
                                 user_id, kind);
}

Result<void> Storage::put_project_member_as(const std::string& project_id,
                                            const std::string& user_id, TemplateKind kind) {
  auto connection = pool_->acquire();
  return assign_builtin_template(*connection, MembershipScope::project, project_id, user_id, kind);
}

// Organisation templates come before project ones, as the scope text sorts that way. Within a
// scope the comparison gives 0 for administrator and 1 for other kinds, which puts administrators
// first. The permission sets are not loaded.
Result<std::vector<PermissionTemplate>> Storage::list_permission_templates(
    const std::string& organisation_id) {
  auto connection = pool_->acquire();
  return query_all<PermissionTemplate>(
      *connection,
      "SELECT id, organisation_id, scope, name, kind FROM permission_templates "
      "WHERE organisation_id = ? ORDER BY scope, kind <> 'administrator', name COLLATE NOCASE, id",
      [](const sqlite::Statement& row) {
        PermissionTemplate found;
        found.id = row.column_text(0);
        found.organisation_id = row.column_text(1);
        found.scope = scope_from_text(row.column_text(2));
        found.name = row.column_text(3);
        // Falls back to custom, as read_member_permissions does, so both show the same kind for a
        // template.
        found.kind = template_kind_from_text(row.column_text(4)).value_or(TemplateKind::custom);
        return found;
      },
      organisation_id);
}

}  // namespace ostrel::service
