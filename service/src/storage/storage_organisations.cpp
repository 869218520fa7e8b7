// Organisations, projects and their members.

#include "core/clock.hpp"
#include "core/random_ids.hpp"
#include "storage/storage.hpp"
#include "storage/storage_internal.hpp"

namespace ostrel::service {

using namespace storage_detail;

namespace {

// Keeps organisations, projects and their memberships in SQLite. Each table's column list has a
// reader that picks values by position, so a list and its reader have to change together. The
// Storage methods take a connection from the pool and run one statement or hand over to the insert
// functions in storage_detail; those receive the connection as an argument, so they can also take
// part in a transaction the caller has opened. Membership reads join the permission templates,
// because a member's permissions come either from the member row or from the template it names.
Membership read_membership(const sqlite::Statement& row, TemplateScope scope) {
  auto [permissions, member_template] = read_member_permissions(row, 2, scope);
  return Membership{row.column_text(0), row.column_text(1), std::move(permissions),
                    std::move(member_template)};
}

// Organisation columns read by read_organisation.
constexpr int kOrganisationColumnCount = 17;

}  // namespace

namespace storage_detail {

// Pairs with read_organisation, which compares with the same word: "guest" is the only text it
// tells apart, so these two spellings must stay in step with what is already stored.
std::string account_type_text(AccountType type) {
  return type == AccountType::guest ? "guest" : "host";
}

// The prefix keeps names such as id and name unambiguous when the list is used in a join. The last
// entry is an expression that yields 0 or 1, not a column. A new entry needs a matching line in
// read_organisation and a higher kOrganisationColumnCount, since joined queries read their own
// columns after this list. The alias goes into the SQL text as it is, so pass a fixed one such as
// "o".
std::string organisation_columns(std::string_view alias) {
  const std::string a = std::string(alias) + ".";
  return a + "id, " + a + "name, " + a + "account_type, " + a + "settings, " + a + "created_at, " +
         a + "logo, " + a + "description, " + a + "business_number, " + a + "city, " + a +
         "state, " + a + "country, " + a + "discipline, " + a + "mail_prefix, " + a +
         "office_name, " + a + "street_address1, " + a + "postal_code, " + a +
         "tool_defaults_created_at IS NOT NULL";
}

// Takes the index of the id column, so the organisation may sit anywhere in a wider row. Starting
// at 0 it uses columns 0 to 16, which leaves 17 as the first index free for other data. The phone
// and email written by insert_organisation are not among the columns read here.
Organisation read_organisation(const sqlite::Statement& row, int first) {
  Organisation organisation;
  organisation.id = row.column_text(first);
  organisation.name = row.column_text(first + 1);
  // Text other than "guest" reads as host, so an unexpected value in the column does not fail the
  // read.
  organisation.account_type =
      row.column_text(first + 2) == "guest" ? AccountType::guest : AccountType::host;
  organisation.settings = parse_json_column(row.column_text(first + 3));
  organisation.created_at = row.column_text(first + 4);
  // Read as optional, so an organisation without a logo stays distinct from one whose logo is
  // empty text.
  organisation.logo = row.column_optional_text(first + 5);
  organisation.description = row.column_text(first + 6);
  organisation.business_number = row.column_text(first + 7);
  organisation.address.city = row.column_text(first + 8);
  organisation.address.state = row.column_text(first + 9);
  organisation.address.country = row.column_text(first + 10);
  organisation.discipline = row.column_text(first + 11);
  organisation.mail_prefix = row.column_text(first + 12);
  organisation.address.name = row.column_text(first + 13);
  organisation.address.street_address1 = row.column_text(first + 14);
  organisation.address.postal_code = row.column_text(first + 15);
  // Only whether the time is set is carried over: the query returns 1 for a stored time and 0 for
  // NULL.
  organisation.tool_defaults_created = row.column_int(first + 16) != 0;
  return organisation;
}

// Six columns, at indexes 0 to 5. list_member_projects appends the organisation's name right
// behind them and reads it at index 6, so a column added here moves that index too.
std::string project_columns(std::string_view alias) {
  const std::string a = std::string(alias) + ".";
  return a + "id, " + a + "organisation_id, " + a + "name, " + a + "archived_at, " + a +
         "fields, " + a + "created_at";
}

// Follows the order of project_columns, counted from the index of the id column.
Project read_project(const sqlite::Statement& row, int first) {
  Project project;
  project.id = row.column_text(first);
  project.organisation_id = row.column_text(first + 1);
  project.name = row.column_text(first + 2);
  project.archived_at = row.column_optional_text(first + 3);
  project.fields = parse_json_column(row.column_text(first + 4));
  project.created_at = row.column_text(first + 5);
  return project;
}

// Writes two things, the organisation row and then its built-in templates, so call it inside a
// write transaction: without one, a failure in the second step would leave an organisation with no
// templates to assign. The result is put together from the values written and is not read back
// from the database.
Result<Organisation> insert_organisation(sqlite::Connection& connection,
                                         const NewOrganisation& fresh) {
  Organisation organisation;
  organisation.id = random_id();
  organisation.name = fresh.name;
  organisation.account_type = fresh.account_type;
  // Anything but a JSON object, such as null or an array, is stored as an empty object, so a new
  // organisation starts with settings that can be looked up by key.
  organisation.settings = fresh.settings.is_object() ? fresh.settings : nlohmann::json::object();
  organisation.created_at = now_iso();
  organisation.logo = fresh.logo;
  organisation.description = fresh.description;
  organisation.business_number = fresh.business_number;
  organisation.address = fresh.address;
  organisation.discipline = fresh.discipline;
  organisation.mail_prefix = fresh.mail_prefix;
  // The 18 values are bound by position and must follow the column list exactly. The address is
  // spread over its own columns, with its name going to office_name. Phone and email come straight
  // from the input, as the returned organisation is not given them.
  auto done = execute(
      connection,
      "INSERT INTO organisations (id, name, account_type, settings, created_at, logo, "
      "description, business_number, city, state, country, discipline, mail_prefix, "
      "office_name, street_address1, postal_code, phone, email) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      organisation.id, organisation.name, account_type_text(fresh.account_type),
      organisation.settings.dump(), organisation.created_at, organisation.logo,
      organisation.description, organisation.business_number, organisation.address.city,
      organisation.address.state, organisation.address.country, organisation.discipline,
      organisation.mail_prefix, organisation.address.name, organisation.address.street_address1,
      organisation.address.postal_code, fresh.phone, fresh.email);
  // Stop here on failure, since the templates below refer to an organisation that must already be
  // stored.
  if (!done) {
    return done.error();
  }
  // Every organisation has its built-in templates from the start: memberships name them.
  if (auto templates = insert_builtin_templates(connection, organisation.id); !templates) {
    // The organisation row is already inserted at this point, so the error has to reach whoever
    // holds the transaction.
    return templates.error();
  }
  return organisation;
}

// A single insert, so unlike insert_organisation it needs no transaction of its own. It does not
// look up the organisation first; whatever the database reports about the id comes back as the
// error.
Result<Project> insert_project(sqlite::Connection& connection, const std::string& organisation_id,
                               const std::string& name, const nlohmann::json& fields) {
  // Filled by position: id, organisation, name, archive time, fields, creation time. Several
  // neighbours are strings, so swapping two of them would still compile.
  Project project{random_id(),
                  organisation_id,
                  name,
                  std::nullopt,
                  fields.is_object() ? fields : nlohmann::json::object(),
                  now_iso()};
  // The archive time is a literal NULL, matching the empty optional above, which is why six
  // columns take only five bound values.
  auto done = execute(connection,
                      "INSERT INTO projects (id, organisation_id, name, archived_at, fields, "
                      "created_at) VALUES (?, ?, ?, NULL, ?, ?)",
                      project.id, organisation_id, name, project.fields.dump(), project.created_at);
  if (!done) {
    return done.error();
  }
  return project;
}

// Inserts the member or, if the pair already exists, replaces its permissions. Clearing
// template_id is essential: read_member_permissions prefers a named template, so a member once
// given a template would otherwise keep its rights and the new set would have no effect. The
// creation time of an existing row is kept, as the update leaves it out.
Result<void> insert_membership(sqlite::Connection& connection, MembershipScope scope,
                               const std::string& scope_id, const std::string& user_id,
                               const nlohmann::json& permissions) {
  // The scope selects the table and with it the meaning of scope_id: an organisation's id here, a
  // project's id below.
  if (scope == MembershipScope::organisation) {
    return execute(connection,
                   "INSERT INTO organisation_members (organisation_id, user_id, permissions, "
                   "created_at) VALUES (?, ?, ?, ?) ON CONFLICT (organisation_id, user_id) "
                   "DO UPDATE SET permissions = excluded.permissions, template_id = NULL",
                   scope_id, user_id, permissions.dump(), now_iso());
  }
  return execute(connection,
                 "INSERT INTO project_members (project_id, user_id, permissions, created_at) "
                 "VALUES (?, ?, ?, ?) ON CONFLICT (project_id, user_id) "
                 "DO UPDATE SET permissions = excluded.permissions, template_id = NULL",
                 scope_id, user_id, permissions.dump(), now_iso());
}

}  // namespace storage_detail

// Shorthand for callers with only the basics; the remaining fields keep their defaults. It goes
// through the other overload and so gets the same transaction and templates.
Result<Organisation> Storage::create_organisation(const std::string& name, AccountType type,
                                                  const nlohmann::json& settings) {
  NewOrganisation organisation;
  organisation.name = name;
  organisation.account_type = type;
  organisation.settings = settings;
  return create_organisation(organisation);
}

// Supplies the transaction insert_organisation relies on, so the row and its templates are written
// as one unit on the same connection.
Result<Organisation> Storage::create_organisation(const NewOrganisation& organisation) {
  auto connection = pool_->acquire();
  return in_write_transaction<Organisation>(
      *connection, [&] { return insert_organisation(*connection, organisation); });
}

// An unknown id is not an error: it gives a successful result holding an empty optional.
Result<std::optional<Organisation>> Storage::find_organisation(const std::string& id) {
  auto connection = pool_->acquire();
  return query_one<Organisation>(
      *connection, "SELECT " + organisation_columns("o") + " FROM organisations o WHERE o.id = ?",
      [](const sqlite::Statement& row) { return read_organisation(row); }, id);
}

// Replaces the whole settings value instead of merging keys, so pass the complete object. An id
// without a row changes nothing and still counts as success.
Result<void> Storage::update_organisation_settings(const std::string& id,
                                                   const nlohmann::json& settings) {
  auto connection = pool_->acquire();
  return execute(*connection, "UPDATE organisations SET settings = ? WHERE id = ?", settings.dump(),
                 id);
}

Result<void> Storage::put_organisation_member(const std::string& organisation_id,
                                              const std::string& user_id,
                                              const nlohmann::json& permissions) {
  auto connection = pool_->acquire();
  return insert_membership(*connection, MembershipScope::organisation, organisation_id, user_id,
                           permissions);
}

// The left join keeps members who have no template; an inner join would drop them and they would
// look like strangers to the organisation. The two ids come first because read_membership expects
// the permission columns from index 2.
Result<std::optional<Membership>> Storage::find_organisation_member(
    const std::string& organisation_id, const std::string& user_id) {
  auto connection = pool_->acquire();
  return query_one<Membership>(
      *connection,
      "SELECT m.organisation_id, m.user_id, " + std::string(kMembershipColumns) +
          " FROM organisation_members m LEFT JOIN permission_templates t ON t.id = m.template_id "
          "WHERE m.organisation_id = ? AND m.user_id = ?",
      [](const sqlite::Statement& row) {
        // The scope matters as soon as a template is named: it is one of the inputs from which the
        // template's permissions are worked out.
        return read_membership(row, TemplateScope::organisation);
      },
      organisation_id, user_id);
}

// The organisation's id ends the sort, so organisations whose names differ only in case still come
// in a stable order.
Result<std::vector<MemberOrganisation>> Storage::list_member_organisations(
    const std::string& user_id) {
  auto connection = pool_->acquire();
  return query_all<MemberOrganisation>(
      *connection,
      "SELECT " + organisation_columns("o") + ", " + std::string(kMembershipColumns) +
          " FROM organisation_members m JOIN organisations o ON o.id = m.organisation_id "
          "LEFT JOIN permission_templates t ON t.id = m.template_id WHERE m.user_id = ? "
          "ORDER BY o.name COLLATE NOCASE, o.id",
      [](const sqlite::Statement& row) {
        // The permission columns begin at 17, right after the organisation's 0 to 16. Only the
        // permissions are kept; the template they may come from is dropped.
        return MemberOrganisation{
            read_organisation(row),
            read_member_permissions(row, kOrganisationColumnCount, TemplateScope::organisation)
                .first};
      },
      user_id);
}

Result<Project> Storage::create_project(const std::string& organisation_id, const std::string& name,
                                        const nlohmann::json& fields) {
  auto connection = pool_->acquire();
  return insert_project(*connection, organisation_id, name, fields);
}

// Archived projects are found as well, since the query does not look at archived_at.
Result<std::optional<Project>> Storage::find_project(const std::string& id) {
  auto connection = pool_->acquire();
  return query_one<Project>(
      *connection, "SELECT " + project_columns("p") + " FROM projects p WHERE p.id = ?",
      [](const sqlite::Statement& row) { return read_project(row); }, id);
}

// Sorted by organisation and then by project, ignoring ASCII case. Archived projects are included,
// so a caller wanting only active ones must check archived_at.
Result<std::vector<MemberProject>> Storage::list_member_projects(const std::string& user_id) {
  auto connection = pool_->acquire();
  return query_all<MemberProject>(
      *connection,
      "SELECT " + project_columns("p") +
          ", o.name FROM project_members m JOIN projects p ON p.id = m.project_id "
          "JOIN organisations o ON o.id = p.organisation_id WHERE m.user_id = ? "
          "ORDER BY o.name COLLATE NOCASE, p.name COLLATE NOCASE, p.id",
      [](const sqlite::Statement& row) {
        return MemberProject{read_project(row), row.column_text(6)};
      },
      user_id);
}

// A time archives the project and an empty optional makes it active again. The text is stored as
// given, and an unknown id is no error.
Result<void> Storage::set_project_archived(const std::string& id,
                                           const std::optional<std::string>& archived_at) {
  auto connection = pool_->acquire();
  return execute(*connection, "UPDATE projects SET archived_at = ? WHERE id = ?", archived_at, id);
}

Result<void> Storage::put_project_member(const std::string& project_id, const std::string& user_id,
                                         const nlohmann::json& permissions) {
  auto connection = pool_->acquire();
  return insert_membership(*connection, MembershipScope::project, project_id, user_id, permissions);
}

// Works like find_organisation_member, but reads the template in project scope, which can yield
// different permissions for the same kind.
Result<std::optional<Membership>> Storage::find_project_member(const std::string& project_id,
                                                               const std::string& user_id) {
  auto connection = pool_->acquire();
  return query_one<Membership>(
      *connection,
      "SELECT m.project_id, m.user_id, " + std::string(kMembershipColumns) +
          " FROM project_members m LEFT JOIN permission_templates t ON t.id = m.template_id "
          "WHERE m.project_id = ? AND m.user_id = ?",
      [](const sqlite::Statement& row) { return read_membership(row, TemplateScope::project); },
      project_id, user_id);
}

}  // namespace ostrel::service
