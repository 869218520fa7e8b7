// Creating and keeping organisations and projects: the creator's membership, the profile and
// office of an organisation, project details, and who may see what an organisation or project
// owns.

#include "core/clock.hpp"
#include "core/random_ids.hpp"
#include "storage/storage.hpp"
#include "storage/storage_internal.hpp"

namespace ostrel::service {

using namespace storage_detail;

namespace storage_detail {

// Builds the SQL expression that strips spaces, hyphens and dots from a column, so a stored
// "12-345.67 8" compares as "12345678". The column text is spliced into the statement as it
// stands, so pass only names written in the code. Letters and any other characters are kept, and
// their case is not folded.
std::string cleaned_business_number_sql(std::string_view column) {
  return "replace(replace(replace(" + std::string(column) + ", ' ', ''), '-', ''), '.', '')";
}

}  // namespace storage_detail

// An empty optional in a successful result means that a matching organisation exists and nothing
// was written. A match needs both name and number to agree: "Acme" with 123 and "ACME" with 456
// can live side by side. Only the stored name is trimmed and only the stored number is cleaned in
// the query, so callers pass a trimmed name and a number without separators.
Result<std::optional<Organisation>> Storage::create_organisation_for(
    const NewOrganisation& organisation, const std::string& creator_id) {
  auto connection = pool_->acquire();
  return in_write_transaction<std::optional<Organisation>>(
      *connection, [&]() -> Result<std::optional<Organisation>> {
        // Checked inside the write transaction, so two identical requests cannot both pass.
        auto identical = query_one<int>(
            *connection,
            "SELECT 1 FROM organisations o WHERE lower(trim(o.name)) = lower(?) AND " +
                cleaned_business_number_sql("o.business_number") + " = ? LIMIT 1",
            [](const sqlite::Statement&) { return 1; }, organisation.name,
            organisation.business_number);
        // Two layers are tested in turn: the result says whether the query ran, the optional
        // inside it whether a row matched.
        if (!identical) {
          return identical.error();
        }
        if (*identical) {
          return std::optional<Organisation>();
        }
        auto created = insert_organisation(*connection, organisation);
        if (!created) {
          return created.error();
        }
        // Runs after the insert because it needs the new id. Without it the organisation would
        // start with no administrator.
        if (auto member =
                assign_builtin_template(*connection, MembershipScope::organisation, created->id,
                                        creator_id, TemplateKind::administrator);
            !member) {
          return member.error();
        }
        // Replaces whatever organisation the creator had active before, so they land in the new
        // one. The demo writer's activate_organisation_if_none is the gentler variant.
        if (auto active = execute(*connection, "UPDATE users SET organisation_id = ? WHERE id = ?",
                                  created->id, creator_id);
            !active) {
          return active.error();
        }
        return std::optional<Organisation>(std::move(*created));
      });
}

// An absent argument reaches coalesce as NULL and keeps the stored value. An empty string is not
// NULL, so it overwrites and is the way to blank a column; this method cannot set one back to
// NULL.
Result<void> Storage::update_organisation_profile(const std::string& id,
                                                  const std::optional<std::string>& discipline,
                                                  const std::optional<std::string>& mail_prefix) {
  auto connection = pool_->acquire();
  return execute(*connection,
                 "UPDATE organisations SET discipline = coalesce(?, discipline), "
                 "mail_prefix = coalesce(?, mail_prefix) WHERE id = ?",
                 discipline, mail_prefix, id);
}

// Hands back the logo that was replaced, so the caller still knows the old value after the row has
// lost it. An absent `logo` clears the column.
Result<std::optional<std::string>> Storage::set_organisation_logo(
    const std::string& id, const std::optional<std::string>& logo) {
  auto connection = pool_->acquire();
  return in_write_transaction<std::optional<std::string>>(
      *connection, [&]() -> Result<std::optional<std::string>> {
        // Must come before the update, which overwrites the only copy of the old value. Sharing
        // the write transaction keeps another writer from changing the logo between the two
        // statements.
        auto previous = query_one<std::optional<std::string>>(
            *connection, "SELECT logo FROM organisations WHERE id = ?",
            [](const sqlite::Statement& row) { return row.column_optional_text(0); }, id);
        if (!previous) {
          return previous.error();
        }
        if (auto done =
                execute(*connection, "UPDATE organisations SET logo = ? WHERE id = ?", logo, id);
            !done) {
          return done.error();
        }
        // There are two optionals here: the outer is empty when no organisation has the id, the
        // inner when its logo was NULL. Both flatten to an empty result, so the caller cannot tell
        // them apart.
        return previous->value_or(std::nullopt);
      });
}

// Overwrites all six columns, unlike update_organisation_profile: a field left empty in `office`
// wipes what was stored, so callers pass the complete address.
Result<void> Storage::update_organisation_office(const std::string& id, const Address& office) {
  auto connection = pool_->acquire();
  return execute(*connection,
                 "UPDATE organisations SET office_name = ?, street_address1 = ?, city = ?, "
                 "state = ?, postal_code = ?, country = ? WHERE id = ?",
                 office.name, office.street_address1, office.city, office.state, office.postal_code,
                 office.country, id);
}

// Starts from the user's project memberships, so belonging to the organisation alone lists
// nothing. The organisation compared is the one that owns the project, not the one the member is
// there for. The id settles the order of names that differ only in case.
Result<std::vector<Project>> Storage::list_organisation_projects_of_member(
    const std::string& organisation_id, const std::string& user_id) {
  auto connection = pool_->acquire();
  return query_all<Project>(
      *connection,
      "SELECT " + project_columns("p") +
          " FROM project_members m JOIN projects p ON p.id = m.project_id "
          "WHERE m.user_id = ? AND p.organisation_id = ? ORDER BY p.name COLLATE NOCASE, p.id",
      [](const sqlite::Statement& row) { return read_project(row); }, user_id, organisation_id);
}

Result<std::int64_t> Storage::count_pending_applications(const std::string& organisation_id) {
  auto connection = pool_->acquire();
  auto count = query_one<std::int64_t>(
      *connection,
      "SELECT count(*) FROM organisation_applications WHERE organisation_id = ? "
      "AND status = 'pending'",
      [](const sqlite::Statement& row) { return row.column_int(0); }, organisation_id);
  if (!count) {
    return count.error();
  }
  // An aggregate without GROUP BY returns one row even when nothing matches, so zero normally
  // comes from the query itself; the fallback only unwraps the optional.
  return count->value_or(0);
}

// Either route is enough: membership of the organisation, or of one project it owns. The numbered
// parameters let both subqueries use the same two bound values.
Result<bool> Storage::belongs_to_organisation_or_its_projects(const std::string& organisation_id,
                                                              const std::string& user_id) {
  auto connection = pool_->acquire();
  auto found = query_one<int>(
      *connection,
      "SELECT 1 WHERE EXISTS (SELECT 1 FROM organisation_members WHERE organisation_id = ?1 "
      "AND user_id = ?2) OR EXISTS (SELECT 1 FROM project_members m JOIN projects p "
      "ON p.id = m.project_id WHERE p.organisation_id = ?1 AND m.user_id = ?2)",
      [](const sqlite::Statement&) { return 1; }, organisation_id, user_id);
  if (!found) {
    return found.error();
  }
  // The SELECT has no FROM, so it gives one row when the condition holds and none otherwise; the
  // presence of a row is the answer.
  return found->has_value();
}

// The mirror of belongs_to_organisation_or_its_projects: here membership of the owning
// organisation counts for the project, even with no project_members row. Organisations merely
// brought onto the project do not count, and an unknown project gives false.
Result<bool> Storage::belongs_to_project_or_its_organisation(const std::string& project_id,
                                                             const std::string& user_id) {
  auto connection = pool_->acquire();
  auto found = query_one<int>(
      *connection,
      "SELECT 1 WHERE EXISTS (SELECT 1 FROM project_members WHERE project_id = ?1 "
      "AND user_id = ?2) OR EXISTS (SELECT 1 FROM projects p JOIN organisation_members m "
      "ON m.organisation_id = p.organisation_id WHERE p.id = ?1 AND m.user_id = ?2)",
      [](const sqlite::Statement&) { return 1; }, project_id, user_id);
  if (!found) {
    return found.error();
  }
  return found->has_value();
}

// Switches only to an organisation the user belongs to. The join makes an unknown organisation and
// a missing membership look the same, an empty result. Check and update share a write transaction,
// so the membership cannot vanish between them.
Result<std::optional<Organisation>> Storage::set_active_organisation(
    const std::string& user_id, const std::string& organisation_id) {
  auto connection = pool_->acquire();
  return in_write_transaction<std::optional<Organisation>>(
      *connection, [&]() -> Result<std::optional<Organisation>> {
        auto organisation = query_one<Organisation>(
            *connection,
            "SELECT " + organisation_columns("o") +
                " FROM organisations o JOIN organisation_members m ON m.organisation_id = o.id "
                "WHERE o.id = ? AND m.user_id = ?",
            [](const sqlite::Statement& row) { return read_organisation(row); }, organisation_id,
            user_id);
        // One return serves both a failed query and an empty match, as the query's result already
        // has the type this lambda returns.
        if (!organisation || !*organisation) {
          return organisation;
        }
        if (auto done = execute(*connection, "UPDATE users SET organisation_id = ? WHERE id = ?",
                                organisation_id, user_id);
            !done) {
          return done.error();
        }
        return organisation;
      });
}

// The project goes in first because the membership needs its id. The creator becomes administrator
// in the same transaction, so a new project is not left without anyone to run it.
Result<Project> Storage::create_project_for(const std::string& organisation_id,
                                            const std::string& name, const nlohmann::json& fields,
                                            const std::string& creator_id) {
  auto connection = pool_->acquire();
  return in_write_transaction<Project>(*connection, [&]() -> Result<Project> {
    auto project = insert_project(*connection, organisation_id, name, fields);
    if (!project) {
      return project;
    }
    if (auto member = assign_builtin_template(*connection, MembershipScope::project, project->id,
                                              creator_id, TemplateKind::administrator);
        !member) {
      return member.error();
    }
    return project;
  });
}

// The patch merges into the stored object: {"a":1,"b":2} patched with {"b":null,"c":3} becomes
// {"a":1,"c":3}. Nested objects merge the same way, while arrays are replaced whole. Pass {} to
// leave the fields alone; a patch that is not an object, such as a default-constructed json value,
// would replace them all. An absent name keeps the stored one.
Result<void> Storage::update_project_details(const std::string& id,
                                             const std::optional<std::string>& name,
                                             const nlohmann::json& field_changes) {
  auto connection = pool_->acquire();
  // A merge patch: a null value removes the field.
  return execute(*connection,
                 "UPDATE projects SET name = coalesce(?, name), fields = json_patch(fields, ?) "
                 "WHERE id = ?",
                 name, field_changes.dump(), id);
}

}  // namespace ostrel::service
