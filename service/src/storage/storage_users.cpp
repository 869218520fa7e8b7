// Users, sessions and the demo seed.

#include "core/clock.hpp"
#include "core/random_ids.hpp"
#include "storage/storage.hpp"
#include "storage/storage_internal.hpp"

namespace ostrel::service {

using namespace storage_detail;

namespace {

// Reads columns 0 to 4 in the order of Session's fields, so a query using it must select the
// session columns first and in that order.
Session read_session(const sqlite::Statement& row) {
  return Session{row.column_text(0), row.column_text(1), row.column_text(2), row.column_text(3),
                 row.column_text(4)};
}

}  // namespace

// Adds a user and treats a taken email as an error; create_user_if_new reports the same case as an
// empty result. The check and the insert share one write transaction, so no other writer can take
// the email between them.
Result<User> Storage::create_user(const NewUser& user) {
  auto connection = pool_->acquire();
  auto transaction = sqlite::Transaction::begin(*connection, sqlite::Transaction::Mode::write);
  if (!transaction) {
    return transaction.error();
  }
  // Emails are compared and looked up in lower case, so the same form goes into the check and the
  // insert.
  const std::string email = lower_case_email(user.email);
  auto existing = query_one<int>(
      *connection, "SELECT 1 FROM users WHERE email = ?",
      [](const sqlite::Statement&) { return 1; }, email);
  if (!existing) {
    return existing.error();
  }
  // The outer test was for a failed query; this one asks whether a row came back.
  if (*existing) {
    return make_error("a user with this email already exists");
  }
  auto created = insert_user(*connection, user, random_id(), now_iso(), email);
  if (!created) {
    return created.error();
  }
  // The user counts as created only once the commit succeeds, so a failed commit is returned in
  // place of the new user.
  if (auto committed = transaction->commit(); !committed) {
    return committed.error();
  }
  return created;
}

// Adds the user unless the email is taken. An empty result means that a user with it exists
// already, which lets a caller tell this apart from a database error.
Result<std::optional<User>> Storage::create_user_if_new(const NewUser& user) {
  auto connection = pool_->acquire();
  const std::string email = lower_case_email(user.email);
  return in_write_transaction<std::optional<User>>(
      *connection, [&]() -> Result<std::optional<User>> {
        auto existing = query_one<int>(
            *connection, "SELECT 1 FROM users WHERE email = ?",
            [](const sqlite::Statement&) { return 1; }, email);
        if (!existing) {
          return existing.error();
        }
        if (*existing) {
          return std::optional<User>();
        }
        auto created = insert_user(*connection, user, random_id(), now_iso(), email);
        if (!created) {
          return created.error();
        }
        return std::optional<User>(std::move(*created));
      });
}

// Overwrites all four profile fields, so a caller must pass the values it wants to keep as well.
// The user is then read back; an unknown id updates no row and ends as an empty result.
Result<std::optional<User>> Storage::update_profile(const std::string& user_id,
                                                    const ProfileChange& change) {
  auto connection = pool_->acquire();
  // A profile saved without `complete` never takes a finished set-up back.
  auto done = execute(*connection,
                      "UPDATE users SET first_name = ?, last_name = ?, job_title = ?, phone = ?, "
                      "onboarding_completed = max(onboarding_completed, ?) WHERE id = ?",
                      change.first_name, change.last_name, change.job_title, change.phone,
                      change.complete_onboarding, user_id);
  if (!done) {
    return done.error();
  }
  return query_one<User>(
      *connection, "SELECT " + std::string(kUserColumns) + " FROM users WHERE id = ?",
      [](const sqlite::Statement& row) { return read_user(row); }, user_id);
}

// An unknown user id matches no row, which SQL does not count as an error, so success does not
// prove that the user exists.
Result<void> Storage::set_timezone(const std::string& user_id, const std::string& timezone) {
  auto connection = pool_->acquire();
  return execute(*connection, "UPDATE users SET timezone = ? WHERE id = ?", timezone, user_id);
}

namespace {

// Sets (or, without a value, clears) the avatar and returns the key it replaced, in one
// transaction so that two changes at once cannot both miss the file they replaced.
Result<std::optional<std::string>> replace_avatar(sqlite::Connection& connection,
                                                  const std::string& user_id,
                                                  const std::optional<StoredAvatar>& avatar) {
  return in_write_transaction<std::optional<std::string>>(
      connection, [&]() -> Result<std::optional<std::string>> {
        // The old key must be read before the update overwrites it. The outer optional says
        // whether the user exists, the inner one whether an avatar was set.
        auto previous = query_one<std::optional<std::string>>(
            connection, "SELECT avatar_key FROM users WHERE id = ?",
            [](const sqlite::Statement& row) { return row.column_optional_text(0); }, user_id);
        if (!previous) {
          return previous.error();
        }
        // Key and type both come from the same optional, so they are set together or become NULL
        // together.
        const std::optional<std::string> key = avatar ? std::optional(avatar->key) : std::nullopt;
        const std::optional<std::string> type =
            avatar ? std::optional(avatar->content_type) : std::nullopt;
        if (auto done =
                execute(connection, "UPDATE users SET avatar_key = ?, avatar_type = ? WHERE id = ?",
                        key, type, user_id);
            !done) {
          return done.error();
        }
        // Flattens the two optionals: an unknown user and a user without an avatar both give an
        // empty result.
        return previous->value_or(std::nullopt);
      });
}

}  // namespace

// Returns the key of the avatar that was replaced, if there was one, so that the caller can deal
// with the old file; only the database row is changed here.
Result<std::optional<std::string>> Storage::set_avatar(const std::string& user_id,
                                                       const StoredAvatar& avatar) {
  auto connection = pool_->acquire();
  return replace_avatar(*connection, user_id, avatar);
}

Result<std::optional<std::string>> Storage::clear_avatar(const std::string& user_id) {
  auto connection = pool_->acquire();
  return replace_avatar(*connection, user_id, std::nullopt);
}

// The NOT NULL test in the query makes a user without an avatar look like a missing user: both
// give an empty result.
Result<std::optional<StoredAvatar>> Storage::find_avatar(const std::string& user_id) {
  auto connection = pool_->acquire();
  return query_one<StoredAvatar>(
      *connection,
      "SELECT avatar_key, avatar_type FROM users WHERE id = ? AND avatar_key IS NOT NULL",
      [](const sqlite::Statement& row) {
        return StoredAvatar{row.column_text(0), row.column_text(1)};
      },
      user_id);
}

Result<std::optional<User>> Storage::find_user(const std::string& id) {
  auto connection = pool_->acquire();
  return query_one<User>(
      *connection, "SELECT " + std::string(kUserColumns) + " FROM users WHERE id = ?",
      [](const sqlite::Statement& row) { return read_user(row); }, id);
}

// Lowers the email just as the create methods do before storing it, so the letter case a person
// types does not matter.
Result<std::optional<User>> Storage::find_user_by_email(const std::string& email) {
  auto connection = pool_->acquire();
  return query_one<User>(
      *connection, "SELECT " + std::string(kUserColumns) + " FROM users WHERE email = ?",
      [](const sqlite::Statement& row) { return read_user(row); }, lower_case_email(email));
}

// Empty both for an unknown user and for a user with no password hash; a caller cannot tell the
// two apart from this result.
Result<std::optional<std::string>> Storage::password_hash_of(const std::string& user_id) {
  auto connection = pool_->acquire();
  auto found = query_one<std::optional<std::string>>(
      *connection, "SELECT password_hash FROM users WHERE id = ?",
      [](const sqlite::Statement& row) { return row.column_optional_text(0); }, user_id);
  if (!found) {
    return found.error();
  }
  return found->value_or(std::nullopt);
}

Result<std::int64_t> Storage::count_users() {
  auto connection = pool_->acquire();
  auto count =
      query_one<std::int64_t>(*connection, "SELECT count(*) FROM users",
                              [](const sqlite::Statement& row) { return row.column_int(0); });
  if (!count) {
    return count.error();
  }
  // count(*) gives one row even for an empty table, so the 0 is only a fallback for the optional.
  return count->value_or(0);
}

Result<void> Storage::create_session(const Session& session) {
  auto connection = pool_->acquire();
  return execute(*connection,
                 "INSERT INTO sessions (token_hash, user_id, created_at, expires_at, last_seen_at)"
                 " VALUES (?, ?, ?, ?, ?)",
                 session.token_hash, session.user_id, session.created_at, session.expires_at,
                 session.last_seen_at);
}

// Finds a session together with its user in one query. A session whose expiry equals now is
// already over, which matches the <= in delete_expired_sessions. Times are compared as they are
// stored, so now must have the same format as expires_at.
Result<std::optional<SessionWithUser>> Storage::find_live_session(const std::string& token_hash,
                                                                  const std::string& now) {
  auto connection = pool_->acquire();
  return query_one<SessionWithUser>(
      *connection,
      "SELECT s.token_hash, s.user_id, s.created_at, s.expires_at, s.last_seen_at, " +
          user_columns("u") +
          " FROM sessions s JOIN users u ON u.id = s.user_id "
          "WHERE s.token_hash = ? AND s.expires_at > ?",
      [](const sqlite::Statement& row) {
        // The five session columns take 0 to 4, so the user's columns start at 5. Adding a session
        // column to the query means moving this offset.
        return SessionWithUser{read_session(row), read_user(row, 5)};
      },
      token_hash, now);
}

// Moves only last_seen_at; the expiry stays as it was, so being used does not lengthen a session.
Result<void> Storage::touch_session(const std::string& token_hash, const std::string& now) {
  auto connection = pool_->acquire();
  return execute(*connection, "UPDATE sessions SET last_seen_at = ? WHERE token_hash = ?", now,
                 token_hash);
}

// Deleting a session that is already gone succeeds too, so ending one twice does no harm.
Result<void> Storage::delete_session(const std::string& token_hash) {
  auto connection = pool_->acquire();
  return execute(*connection, "DELETE FROM sessions WHERE token_hash = ?", token_hash);
}

// Returns how many sessions were removed, read from the connection right after the delete that it
// counts.
Result<std::int64_t> Storage::delete_expired_sessions(const std::string& now) {
  auto connection = pool_->acquire();
  auto done = execute(*connection, "DELETE FROM sessions WHERE expires_at <= ?", now);
  if (!done) {
    return done.error();
  }
  return connection->changes();
}

// Seeds an organisation, a user, a project and two memberships in one write transaction, and only
// into a database without users. The two checks run inside it, so no user can be added between
// them and the inserts.
Result<DemoSeedOutcome> Storage::seed_demo(const DemoAccount& account) {
  auto connection = pool_->acquire();
  auto transaction = sqlite::Transaction::begin(*connection, sqlite::Transaction::Mode::write);
  if (!transaction) {
    return transaction.error();
  }
  const std::string email = lower_case_email(account.user.email);
  auto demo = query_one<int>(
      *connection, "SELECT 1 FROM users WHERE email = ?",
      [](const sqlite::Statement&) { return 1; }, email);
  if (!demo) {
    return demo.error();
  }
  // This check comes before the one for other users: on a second run the demo user is there, and
  // the answer should be already_exists and not database_not_empty.
  if (*demo) {
    return DemoSeedOutcome::already_exists;
  }
  auto any_user = query_one<int>(*connection, "SELECT 1 FROM users LIMIT 1",
                                 [](const sqlite::Statement&) { return 1; });
  if (!any_user) {
    return any_user.error();
  }
  if (*any_user) {
    return DemoSeedOutcome::database_not_empty;
  }

  // The organisation goes in first because the user, the project and the template assignment need
  // its id.
  NewOrganisation fresh;
  fresh.name = account.organisation_name;
  auto organisation = insert_organisation(*connection, fresh);
  if (!organisation) {
    return organisation.error();
  }
  // The account is const, so the organisation's id is set on a copy.
  NewUser user = account.user;
  user.organisation_id = organisation->id;
  const std::string now = now_iso();
  auto created_user = insert_user(*connection, user, random_id(), now, email);
  if (!created_user) {
    return created_user.error();
  }
  auto project =
      insert_project(*connection, organisation->id, account.project_name, nlohmann::json::object());
  if (!project) {
    return project.error();
  }
  // The organisation and the project each get their own template assignment, made with the ids
  // that the inserts above returned.
  if (auto done =
          assign_builtin_template(*connection, MembershipScope::organisation, organisation->id,
                                  created_user->id, account.organisation_template);
      !done) {
    return done.error();
  }
  if (auto done = assign_builtin_template(*connection, MembershipScope::project, project->id,
                                          created_user->id, account.project_template);
      !done) {
    return done.error();
  }
  if (auto committed = transaction->commit(); !committed) {
    return committed.error();
  }
  return DemoSeedOutcome::created;
}

}  // namespace ostrel::service
