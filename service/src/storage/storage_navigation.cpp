// Finding things in a context, favourites and the dashboard's preferences. Every search starts
// from the caller's own memberships; texts are matched with instr(), so no character a user
// types acts as a pattern.

#include "core/clock.hpp"
#include "core/random_ids.hpp"
#include "storage/storage.hpp"
#include "storage/storage_internal.hpp"

namespace ostrel::service {

using namespace storage_detail;

namespace {

// Runs the searches for projects and people, and keeps each user's favourites and dashboard
// preferences. The searches all yield three texts per hit, in the order id, title, subtitle, and
// read_hit turns them into a SearchHit. Both people searches share their column list and match
// condition and differ in the membership table they start from. Saving preferences merges the
// given values into the stored row and then reads that row back.
SearchHit read_hit(const sqlite::Statement& row) {
  return SearchHit{row.column_text(0), row.column_text(1), row.column_text(2)};
}

// People as hits: the name (else the e-mail) with the job title (else the e-mail) beneath.
constexpr std::string_view kPersonHitColumns =
    "u.id, coalesce(nullif(trim(u.first_name || ' ' || u.last_name), ''), u.email), "
    "coalesce(nullif(u.job_title, ''), u.email)";
// Expects the search text as parameter 2, so every query using it has to bind the text second.
// First and last name are joined before matching, so "ann le" finds Ann Lee. An empty text matches
// everyone, because instr finds an empty string at position 1.
constexpr std::string_view kPersonMatches =
    "(instr(lower(u.first_name || ' ' || u.last_name), lower(?2)) > 0 "
    "OR instr(lower(u.email), lower(?2)) > 0 OR instr(lower(u.job_title), lower(?2)) > 0)";

// Positions follow the SELECT in list_favorites.
Favorite read_favorite(const sqlite::Statement& row) {
  return Favorite{row.column_text(0), row.column_text(1), row.column_text(2),
                  row.column_text(3), row.column_text(4), row.column_text(5)};
}

}  // namespace

// Finds only projects the user is a member of, and of those only the ones belonging to the given
// organisation. The text may occur in the name or in the project code kept in the JSON fields; a
// project without a code gets an empty string, both in the match and in the hit. The parameters
// are numbered, so the order of the bound values matters and not their order in the SQL.
Result<std::vector<SearchHit>> Storage::search_member_projects(const std::string& organisation_id,
                                                               const std::string& user_id,
                                                               const std::string& text,
                                                               std::size_t limit) {
  auto connection = pool_->acquire();
  return query_all<SearchHit>(
      *connection,
      "SELECT p.id, p.name, coalesce(json_extract(p.fields, '$.projectCode'), '') "
      "FROM project_members m JOIN projects p ON p.id = m.project_id "
      "WHERE m.user_id = ?1 AND p.organisation_id = ?3 AND (instr(lower(p.name), lower(?2)) > 0 "
      "OR instr(lower(coalesce(json_extract(p.fields, '$.projectCode'), '')), lower(?2)) > 0) "
      "ORDER BY p.name COLLATE NOCASE, p.id LIMIT ?4",
      read_hit, user_id, text, organisation_id, static_cast<std::int64_t>(limit));
}

// Starts from organisation_members, so someone who is only on one of the organisation's projects
// isn't found.
Result<std::vector<SearchHit>> Storage::search_organisation_people(
    const std::string& organisation_id, const std::string& text, std::size_t limit) {
  auto connection = pool_->acquire();
  return query_all<SearchHit>(
      *connection,
      "SELECT " + std::string(kPersonHitColumns) +
          " FROM organisation_members m JOIN users u ON u.id = m.user_id "
          "WHERE m.organisation_id = ?1 AND " +
          std::string(kPersonMatches) +
          " ORDER BY u.first_name COLLATE NOCASE, u.last_name COLLATE NOCASE, u.id LIMIT ?3",
      read_hit, organisation_id, text, static_cast<std::int64_t>(limit));
}

// Keeps the same parameter numbers as the organisation search (scope, text, limit), which lets
// both use the shared match condition.
Result<std::vector<SearchHit>> Storage::search_project_people(const std::string& project_id,
                                                              const std::string& text,
                                                              std::size_t limit) {
  auto connection = pool_->acquire();
  return query_all<SearchHit>(
      *connection,
      "SELECT " + std::string(kPersonHitColumns) +
          " FROM project_members m JOIN users u ON u.id = m.user_id "
          "WHERE m.project_id = ?1 AND " +
          std::string(kPersonMatches) +
          " ORDER BY u.first_name COLLATE NOCASE, u.last_name COLLATE NOCASE, u.id LIMIT ?3",
      read_hit, project_id, text, static_cast<std::int64_t>(limit));
}

// The id and creation time passed in are replaced by new ones, and the returned copy carries them.
Result<Favorite> Storage::create_favorite(const Favorite& favorite) {
  auto connection = pool_->acquire();
  Favorite created = favorite;
  created.id = random_id();
  created.created_at = now_iso();
  auto done = execute(*connection,
                      "INSERT INTO favorites (id, user_id, name, url, description, created_at) "
                      "VALUES (?, ?, ?, ?, ?, ?)",
                      created.id, created.user_id, created.name, created.url, created.description,
                      created.created_at);
  if (!done) {
    return done.error();
  }
  return created;
}

// Newest first; for favourites with the same creation time, the higher rowid comes first.
Result<std::vector<Favorite>> Storage::list_favorites(const std::string& user_id) {
  auto connection = pool_->acquire();
  return query_all<Favorite>(
      *connection,
      "SELECT id, user_id, name, url, description, created_at FROM favorites WHERE user_id = ? "
      "ORDER BY created_at DESC, rowid DESC",
      read_favorite, user_id);
}

// The owner is part of the condition, so another user's favourite gives false, just like an
// unknown id.
Result<bool> Storage::delete_favorite(const std::string& user_id, const std::string& id) {
  auto connection = pool_->acquire();
  auto done =
      execute(*connection, "DELETE FROM favorites WHERE id = ? AND user_id = ?", id, user_id);
  if (!done) {
    return done.error();
  }
  return connection->changes() > 0;
}

// A user with no saved row gets default-constructed preferences, and no row is written for them.
Result<DashboardPreferences> Storage::find_dashboard_preferences(const std::string& user_id) {
  auto connection = pool_->acquire();
  auto found = query_one<DashboardPreferences>(
      *connection,
      "SELECT dashboard_view_mode, dismissed_profile_card FROM user_preferences WHERE user_id = ?",
      [](const sqlite::Statement& row) {
        return DashboardPreferences{row.column_text(0), row.column_int(1) != 0};
      },
      user_id);
  if (!found) {
    return found.error();
  }
  return found->value_or(DashboardPreferences{});
}

Result<DashboardPreferences> Storage::save_dashboard_preferences(
    const std::string& user_id, const std::optional<std::string>& view_mode,
    std::optional<bool> dismissed_profile_card) {
  {
    // The inner scope ends this connection's use before find_dashboard_preferences acquires its
    // own, so one call doesn't hold two at once.
    auto connection = pool_->acquire();
    // -1: leave the stored choice as it is.
    const std::int64_t dismissed = dismissed_profile_card ? (*dismissed_profile_card ? 1 : 0) : -1;
    // An absent value falls back to a default in a new row and keeps the stored value in an
    // existing one. With no view mode and dismissed at -1, a new row gets 'list' and max(-1, 0) =
    // 0, while an existing row stays unchanged. With dismissed at 0 or 1, that number is stored in
    // both cases.
    auto done = execute(
        *connection,
        "INSERT INTO user_preferences (user_id, dashboard_view_mode, dismissed_profile_card) "
        "VALUES (?1, coalesce(?2, 'list'), max(?3, 0)) ON CONFLICT (user_id) DO UPDATE SET "
        "dashboard_view_mode = coalesce(?2, dashboard_view_mode), "
        "dismissed_profile_card = CASE WHEN ?3 < 0 THEN dismissed_profile_card ELSE ?3 END",
        user_id, view_mode, dismissed);
    if (!done) {
      return done.error();
    }
  }
  // Reads the row again because the caller may have passed only one of the values, and the result
  // has to show both as stored.
  return find_dashboard_preferences(user_id);
}

}  // namespace ostrel::service
