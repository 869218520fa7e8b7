// Saved register views. Who may see a shared view is part of the listing's own query, so a view
// of a project or organisation the caller does not belong to never leaves the database.

#include "core/clock.hpp"
#include "core/random_ids.hpp"
#include "storage/storage.hpp"
#include "storage/storage_internal.hpp"

namespace ostrel::service {

using namespace storage_detail;

namespace {

// Creates, lists, finds, changes and deletes saved table views. The queries that read views share
// this column list and read_preset, which goes by position, so both must change together. Only the
// listing takes the caller's identity into account; finding, changing and deleting go by id alone,
// so deciding who may do that is up to the calling code.
constexpr std::string_view kPresetColumns =
    "v.id, v.name, v.scope, v.table_key, v.organisation_id, v.project_id, v.config, "
    "v.created_by, v.created_at, v.updated_at";

TablePreset read_preset(const sqlite::Statement& row) {
  TablePreset preset;
  preset.id = row.column_text(0);
  preset.name = row.column_text(1);
  preset.scope = row.column_text(2);
  preset.table_key = row.column_text(3);
  // The organisation and project may be NULL, for instance in a personal view tied to neither.
  preset.organisation_id = row.column_optional_text(4);
  preset.project_id = row.column_optional_text(5);
  preset.config = parse_json_column(row.column_text(6));
  preset.created_by = row.column_optional_text(7);
  preset.created_at = row.column_text(8);
  preset.updated_at = row.column_text(9);
  return preset;
}

}  // namespace

// Any id or times in the argument are replaced with fresh ones, while scope, owner and the rest
// are stored as given.
Result<TablePreset> Storage::create_table_preset(const TablePreset& preset) {
  auto connection = pool_->acquire();
  TablePreset created = preset;
  created.id = random_id();
  created.created_at = now_iso();
  // Copied instead of asking the clock again, so a view that was never changed has two equal
  // times.
  created.updated_at = created.created_at;
  auto done = execute(*connection,
                      "INSERT INTO data_table_presets (id, name, scope, table_key, "
                      "organisation_id, project_id, config, created_by, created_at, updated_at) "
                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                      created.id, created.name, created.scope, created.table_key,
                      created.organisation_id, created.project_id, created.config.dump(),
                      created.created_by, created.created_at, created.updated_at);
  if (!done) {
    return done.error();
  }
  return created;
}

// Joins three groups: the caller's own views, narrowed by any organisation or project given; a
// project's views, if the caller is a member; and an organisation's views, on the same condition.
// Comparing with NULL is never true in SQL, so leaving out a project or organisation also leaves
// out its shared views. With only a project given, the result is the caller's own views for it
// plus those shared in it.
Result<std::vector<TablePreset>> Storage::list_table_presets(const TablePresetQuery& query) {
  auto connection = pool_->acquire();
  // ?1 caller, ?2 table key, ?3 organisation (may be NULL), ?4 project (may be NULL). A project
  // named together with an organisation that does not own it adds none of its views.
  return query_all<TablePreset>(
      *connection,
      "SELECT " + std::string(kPresetColumns) +
          " FROM data_table_presets v WHERE v.table_key = ?2 AND ("
          "(v.scope = 'user' AND v.created_by = ?1 "
          " AND (?3 IS NULL OR v.organisation_id = ?3) AND (?4 IS NULL OR v.project_id = ?4)) "
          "OR (v.scope = 'project' AND v.project_id = ?4 "
          " AND EXISTS (SELECT 1 FROM project_members m JOIN projects p ON p.id = m.project_id "
          "  WHERE m.project_id = ?4 AND m.user_id = ?1 "
          "  AND (?3 IS NULL OR p.organisation_id = ?3))) "
          "OR (v.scope = 'organisation' AND v.organisation_id = ?3 "
          " AND EXISTS (SELECT 1 FROM organisation_members m "
          "  WHERE m.organisation_id = ?3 AND m.user_id = ?1))"
          ") ORDER BY v.created_at DESC, v.rowid DESC",
      read_preset, query.user_id, query.table_key, query.organisation_id, query.project_id);
}

Result<std::optional<TablePreset>> Storage::find_table_preset(const std::string& id) {
  auto connection = pool_->acquire();
  return query_one<TablePreset>(
      *connection,
      "SELECT " + std::string(kPresetColumns) + " FROM data_table_presets v WHERE v.id = ?",
      read_preset, id);
}

// An absent name or config keeps the stored value, because coalesce falls back to the column. The
// update time moves even when both are absent.
Result<std::optional<TablePreset>> Storage::update_table_preset(
    const std::string& id, const std::optional<std::string>& name,
    const std::optional<nlohmann::json>& config) {
  {
    // The inner block returns this connection before find_table_preset takes its own, so one call
    // never holds two.
    auto connection = pool_->acquire();
    // An absent config has to become SQL NULL for coalesce. A config that is present but JSON null
    // becomes the text "null" and does replace the old one.
    const std::optional<std::string> config_text =
        config ? std::optional<std::string>(config->dump()) : std::nullopt;
    auto done = execute(*connection,
                        "UPDATE data_table_presets SET name = coalesce(?2, name), "
                        "config = coalesce(?3, config), updated_at = ?4 WHERE id = ?1",
                        id, name, config_text, now_iso());
    if (!done) {
      return done.error();
    }
    // SQLite counts matched rows even if their values stay the same, so zero means there is no
    // such view.
    if (connection->changes() == 0) {
      return std::optional<TablePreset>();
    }
  }
  // Read again to return the kept and the new values together.
  return find_table_preset(id);
}

// Gives false when no view had this id, which is not an error.
Result<bool> Storage::delete_table_preset(const std::string& id) {
  auto connection = pool_->acquire();
  auto done = execute(*connection, "DELETE FROM data_table_presets WHERE id = ?", id);
  if (!done) {
    return done.error();
  }
  return connection->changes() > 0;
}

}  // namespace ostrel::service
