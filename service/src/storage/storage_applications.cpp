// Finding organisations to join and the applications to join them.

#include "core/clock.hpp"
#include "core/random_ids.hpp"
#include "core/text.hpp"
#include "storage/storage.hpp"
#include "storage/storage_internal.hpp"

namespace ostrel::service {

using namespace storage_detail;

namespace {

// The text as a LIKE pattern that matches it anywhere, its own wildcards taken literally.
std::string contains_pattern(std::string_view text) {
  // For example, 50%_a becomes %50\%\_a%. The backslash is escaped too, because the queries using
  // this pattern name it as their ESCAPE character.
  std::string pattern = "%";
  for (char c : text) {
    if (c == '%' || c == '_' || c == '\\') {
      pattern.push_back('\\');
    }
    pattern.push_back(c);
  }
  pattern.push_back('%');
  return pattern;
}

// A text other than the three tested here, including one that is not known, reads as pending.
ApplicationStatus status_from_text(std::string_view text) {
  if (text == "approved") {
    return ApplicationStatus::approved;
  }
  if (text == "rejected") {
    return ApplicationStatus::rejected;
  }
  if (text == "revoked") {
    return ApplicationStatus::revoked;
  }
  return ApplicationStatus::pending;
}

}  // namespace

// Searches in one of two ways, chosen by include_own (?7). With it, either a name match or a
// business number match is enough, an empty criterion matches nothing, and the user's own
// organisations are included. Without it, both criteria must hold, an empty one is ignored, and
// organisations the user belongs to are left out. So with both empty, the first way finds nothing
// and the second lists everything the country filter lets through, up to the limit.
Result<std::vector<FoundOrganisation>> Storage::search_organisations(
    const OrganisationSearch& search, const std::string& user_id) {
  auto connection = pool_->acquire();
  // The stored number is cleaned in SQL and the searched one in C++ before they are compared, so
  // the two cleanings have to agree or equal numbers would stop matching.
  const std::string cleaned = cleaned_business_number_sql("o.business_number");
  return query_all<FoundOrganisation>(
      *connection,
      "SELECT " + organisation_columns("o") +
          ", EXISTS (SELECT 1 FROM organisation_members m WHERE m.organisation_id = o.id "
          "AND m.user_id = ?5) FROM organisations o WHERE "
          "(CASE WHEN ?7 THEN (?1 <> '' AND (o.name LIKE ?2 ESCAPE '\\' "
          "OR lower(trim(o.name)) = lower(?1))) OR (?3 <> '' AND " +
          cleaned +
          " = ?3) "
          "ELSE (?1 = '' OR o.name LIKE ?2 ESCAPE '\\') AND (?3 = '' OR " +
          cleaned +
          " = ?3) "
          "AND NOT EXISTS (SELECT 1 FROM organisation_members m "
          "WHERE m.organisation_id = o.id AND m.user_id = ?5) END) "
          "AND (?4 = '' OR lower(o.country) = lower(?4)) "
          "ORDER BY o.name COLLATE NOCASE, o.id LIMIT ?6",
      [](const sqlite::Statement& row) {
        // Column 17 is the EXISTS flag that follows the columns of organisation_columns. If that
        // list grows or shrinks, this index must move with it.
        return FoundOrganisation{read_organisation(row), row.column_int(17) != 0};
      },
      search.name, contains_pattern(search.name), cleaned_business_number(search.business_number),
      search.country, user_id, static_cast<std::int64_t>(search.limit), search.include_own);
}

// Tests the reasons against an application in turn and inserts only when none holds. The tests and
// the insert share one write transaction, so two simultaneous requests by the same user cannot
// both find nothing pending and both insert.
Result<JoinOutcome> Storage::apply_to_join(const std::string& organisation_id,
                                           const std::string& user_id,
                                           const std::optional<std::string>& message) {
  auto connection = pool_->acquire();
  return in_write_transaction<JoinOutcome>(*connection, [&]() -> Result<JoinOutcome> {
    // The reader returns a constant because only the presence of a row matters. The outer Result
    // tells whether the query failed, the optional inside it whether a row was found, hence the
    // two tests after each query.
    auto exists = query_one<int>(
        *connection, "SELECT 1 FROM organisations WHERE id = ?",
        [](const sqlite::Statement&) { return 1; }, organisation_id);
    if (!exists) {
      return exists.error();
    }
    if (!*exists) {
      return JoinOutcome::organisation_not_found;
    }
    auto member = query_one<int>(
        *connection, "SELECT 1 FROM organisation_members WHERE organisation_id = ? AND user_id = ?",
        [](const sqlite::Statement&) { return 1; }, organisation_id, user_id);
    if (!member) {
      return member.error();
    }
    if (*member) {
      return JoinOutcome::already_member;
    }
    // Only a pending application stands in the way. A user whose earlier one was rejected or
    // revoked can apply again, which adds a new row and leaves the old one as it was.
    auto pending = query_one<int>(
        *connection,
        "SELECT 1 FROM organisation_applications WHERE organisation_id = ? AND user_id = ? "
        "AND status = 'pending'",
        [](const sqlite::Statement&) { return 1; }, organisation_id, user_id);
    if (!pending) {
      return pending.error();
    }
    if (*pending) {
      return JoinOutcome::already_pending;
    }
    auto created = execute(*connection,
                           "INSERT INTO organisation_applications (id, organisation_id, user_id, "
                           "status, message, created_at) VALUES (?, ?, ?, 'pending', ?, ?)",
                           random_id(), organisation_id, user_id, message, now_iso());
    if (!created) {
      return created.error();
    }
    return JoinOutcome::applied;
  });
}

// Lists the user's applications newest first, with rowid settling equal times. The inner join
// supplies the organisation's name, so an application whose organisation no longer exists is not
// listed.
Result<std::vector<Application>> Storage::list_applications_of(const std::string& user_id) {
  auto connection = pool_->acquire();
  return query_all<Application>(
      *connection,
      "SELECT a.id, a.organisation_id, o.name, a.user_id, a.status, a.message, a.admin_response, "
      "a.created_at, a.reviewed_at FROM organisation_applications a "
      "JOIN organisations o ON o.id = a.organisation_id WHERE a.user_id = ? "
      "ORDER BY a.created_at DESC, a.rowid DESC",
      [](const sqlite::Statement& row) {
        Application application;
        application.id = row.column_text(0);
        application.organisation_id = row.column_text(1);
        application.organisation_name = row.column_text(2);
        application.user_id = row.column_text(3);
        // The status goes through status_from_text, and the reader's positions follow the SELECT
        // list above, where the organisation's name sits third.
        application.status = status_from_text(row.column_text(4));
        application.message = row.column_optional_text(5);
        application.admin_response = row.column_optional_text(6);
        application.created_at = row.column_text(7);
        application.reviewed_at = row.column_optional_text(8);
        return application;
      },
      user_id);
}

}  // namespace ostrel::service
