// The project directory: who is on a project and for which organisation, the companies on a
// project, and the writes that put people on projects and into organisations.

#include <algorithm>

#include "core/clock.hpp"
#include "core/random_ids.hpp"
#include "core/text.hpp"
#include "storage/storage.hpp"
#include "storage/storage_internal.hpp"

namespace ostrel::service {

using namespace storage_detail;

namespace {

// The organisation a project member (`m`, of project `p`) is on the project for: the one the
// membership names while the member still belongs to it, else the project's own organisation
// if they belong to that, else the first one they joined.
constexpr std::string_view kOrganisationOnProject =
    "coalesce((SELECT x.organisation_id FROM organisation_members x WHERE x.user_id = m.user_id "
    "AND x.organisation_id = m.organisation_id), (SELECT x.organisation_id FROM "
    "organisation_members x WHERE x.user_id = m.user_id AND x.organisation_id = "
    "p.organisation_id), (SELECT x.organisation_id FROM organisation_members x WHERE x.user_id = "
    "m.user_id ORDER BY x.created_at, x.organisation_id LIMIT 1))";

// The organisations `o` on project ?1: brought onto it, or the organisation of one of its people.
std::string on_project_condition() {
  // Meant for a query that names organisations `o` and binds the project id as its first
  // parameter. The outer brackets let callers add further conditions with AND. A member with no
  // organisation contributes NULL, which matches nothing here, but under a NOT it would make the
  // whole test NULL and drop every row.
  return "(o.id IN (SELECT organisation_id FROM project_organisations WHERE project_id = ?1) "
         "OR o.id IN (SELECT " +
         std::string(kOrganisationOnProject) +
         " FROM project_members m JOIN projects p ON p.id = m.project_id "
         "WHERE m.project_id = ?1))";
}

// Counts commas and adds one, so "id, name, email" gives 3. It holds only while no column
// expression contains a comma of its own: "coalesce(a, b)" would count as two.
int column_count(std::string_view columns) {
  return static_cast<int>(std::count(columns.begin(), columns.end(), ',')) + 1;
}

// Index of the first column after a user's own. The readers below count from it, so a column added
// to kUserColumns moves their offsets along.
const int kUserColumnCount = column_count(kUserColumns);

// People on projects, filtered by `condition` (over members `m`, projects `p`, users `u`).
std::string people_query(std::string_view condition) {
  // read_person takes these columns by position, so change both together. The left joins keep
  // people who have no organisation or no template. The organisation expression picks a single one
  // per project membership, so belonging to three organisations does not list a person three
  // times. A person is pending while they have no password and an unverified address.
  return "SELECT " + user_columns("u") +
         ", (u.password_hash IS NULL AND u.verified = 0), om.id, om.organisation_id, "
         "coalesce(ot.kind = 'administrator', 0), m.created_at, " +
         std::string(kMembershipColumns) +
         " FROM project_members m JOIN projects p ON p.id = m.project_id "
         "JOIN users u ON u.id = m.user_id "
         "LEFT JOIN organisation_members om ON om.user_id = m.user_id AND om.organisation_id = " +
         std::string(kOrganisationOnProject) +
         " LEFT JOIN permission_templates ot ON ot.id = om.template_id "
         "LEFT JOIN permission_templates t ON t.id = m.template_id WHERE " +
         std::string(condition) +
         " ORDER BY u.first_name COLLATE NOCASE, u.last_name COLLATE NOCASE, u.email, u.id";
}

// Reads a row of people_query. The user's columns come first and the rest follow from n: with ten
// user columns, pending is at 10, joined_at at 14 and the membership columns start at 15.
DirectoryPerson read_person(const sqlite::Statement& row) {
  DirectoryPerson person;
  person.user = read_user(row);
  const int n = kUserColumnCount;
  person.pending = row.column_int(n) != 0;
  // This and organisation_id stay empty when the person belongs to no organisation.
  person.organisation_user_id = row.column_optional_text(n + 1);
  person.organisation_id = row.column_optional_text(n + 2);
  person.organisation_administrator = row.column_int(n + 3) != 0;
  person.joined_at = row.column_text(n + 4);
  auto [permissions, project_template] =
      read_member_permissions(row, n + 5, TemplateScope::project);
  person.project_permissions = std::move(permissions);
  person.project_template = std::move(project_template);
  return person;
}

// The om.id selected first is the id of the membership, not of the user. It also ends the
// ordering, because one user can appear once for each organisation they belong to. The condition
// is spliced in as text, so values belong in bound parameters.
std::string organisation_user_query(std::string_view condition) {
  return "SELECT om.id, om.organisation_id, o.name, " + user_columns("u") +
         ", t.id, t.name, t.kind, om.created_at FROM organisation_members om "
         "JOIN organisations o ON o.id = om.organisation_id JOIN users u ON u.id = om.user_id "
         "LEFT JOIN permission_templates t ON t.id = om.template_id WHERE " +
         std::string(condition) +
         " ORDER BY u.first_name COLLATE NOCASE, u.last_name COLLATE NOCASE, u.email, om.id";
}

// Reads a row of organisation_user_query: three organisation columns, then the user from index 3,
// then three template columns, then the joining time.
OrganisationUser read_organisation_user(const sqlite::Statement& row) {
  OrganisationUser found;
  found.id = row.column_text(0);
  found.organisation_id = row.column_text(1);
  found.organisation_name = row.column_text(2);
  found.user = read_user(row, 3);
  const int n = 3 + kUserColumnCount;
  // The left join gives a NULL template id when the membership has no template; member_template
  // then stays empty.
  if (!row.column_is_null(n)) {
    // A kind this code does not recognise is read as custom, so one odd template does not make the
    // whole list fail.
    found.member_template = MemberTemplate{
        row.column_text(n), row.column_text(n + 1),
        template_kind_from_text(row.column_text(n + 2)).value_or(TemplateKind::custom)};
  }
  found.created_at = row.column_text(n + 3);
  return found;
}

// Turns the ids into one JSON array, so a list of any length binds as a single parameter that
// json_each unpacks. It starts from an explicit array because an empty list must be written as []
// and not as null.
nlohmann::json id_list(const std::vector<std::string>& ids) {
  nlohmann::json list = nlohmann::json::array();
  for (const std::string& id : ids) {
    list.push_back(id);
  }
  return list;
}

// True when the query gives at least one row. A failed query stays an error and is not mistaken
// for "no", which matters where callers go on to insert or delete.
template <class... Args>
Result<bool> exists(sqlite::Connection& connection, std::string_view sql, const Args&... args) {
  auto found = query_one<int>(
      connection, sql, [](const sqlite::Statement&) { return 1; }, args...);
  if (!found) {
    return found.error();
  }
  return found->has_value();
}

Result<bool> on_project(sqlite::Connection& connection, const std::string& project_id,
                        const std::string& user_id) {
  return exists(connection, "SELECT 1 FROM project_members WHERE project_id = ? AND user_id = ?",
                project_id, user_id);
}

Result<bool> in_organisation(sqlite::Connection& connection, const std::string& organisation_id,
                             const std::string& user_id) {
  return exists(connection,
                "SELECT 1 FROM organisation_members WHERE organisation_id = ? AND user_id = ?",
                organisation_id, user_id);
}

// The membership starts with empty permissions of its own and takes its rights from the template.
// The insert has no conflict clause, so callers first ask on_project in the same transaction.
Result<void> put_on_project(sqlite::Connection& connection, const std::string& project_id,
                            const std::string& user_id, const std::string& organisation_id,
                            const std::string& template_id) {
  return execute(connection,
                 "INSERT INTO project_members (project_id, user_id, permissions, created_at, "
                 "template_id, organisation_id) VALUES (?, ?, '{}', ?, ?, ?)",
                 project_id, user_id, now_iso(), template_id, organisation_id);
}

// Both flags are needed: `created` is true only when this call made the account, while `pending`
// also covers someone invited earlier who has not yet set a password or proved the address.
struct Account {
  User user;
  bool created = false;
  bool pending = false;
};

// The account with the address, else a pending one made from the details given: no password,
// the address not proved, the organisation its active one. The person who invites them has
// named them, so there is no first-run profile left to fill in.
Result<Account> account_for(sqlite::Connection& connection, const std::string& email,
                            const std::string& first_name, const std::string& last_name,
                            const std::string& job_title, const std::string& organisation_id) {
  // The same lower-case form is used for the search and for the insert, so "Ann@X" and "ann@x"
  // lead to one account.
  const std::string address = lower_case_email(email);
  auto existing = query_one<Account>(
      connection,
      "SELECT " + std::string(kUserColumns) +
          ", (password_hash IS NULL AND verified = 0) FROM users WHERE email = ?",
      [](const sqlite::Statement& row) {
        return Account{read_user(row), false, row.column_int(kUserColumnCount) != 0};
      },
      address);
  if (!existing) {
    return existing.error();
  }
  // An existing account comes back as stored: the names, job title and organisation passed in are
  // ignored, so an invitation cannot rewrite someone's profile or switch their active
  // organisation.
  if (*existing) {
    return std::move(**existing);
  }
  NewUser fresh;
  fresh.email = address;
  fresh.first_name = first_name;
  fresh.last_name = last_name;
  fresh.job_title = job_title;
  fresh.organisation_id = organisation_id;
  fresh.onboarding_completed = true;
  auto created = insert_user(connection, fresh, random_id(), now_iso(), address);
  if (!created) {
    return created.error();
  }
  return Account{std::move(*created), true, true};
}

// Is the member of the scope an administrator by template, and the only one?
Result<bool> is_last_administrator(sqlite::Connection& connection, MembershipScope scope,
                                   const std::string& scope_id, const std::string& user_id) {
  // Table and key column are chosen from fixed names and spliced into the SQL, as identifiers
  // cannot be bound; the ids themselves are bound.
  const bool organisation = scope == MembershipScope::organisation;
  const std::string table = organisation ? "organisation_members" : "project_members";
  const std::string key = organisation ? "organisation_id" : "project_id";
  auto administrator = exists(
      connection,
      "SELECT 1 FROM " + table + " m JOIN permission_templates t ON t.id = m.template_id WHERE m." +
          key + " = ? AND m.user_id = ? AND t.kind = 'administrator'",
      scope_id, user_id);
  // Someone who is not an administrator cannot be the last one, so false goes back at once. The
  // same return passes on a failed query.
  if (!administrator || !*administrator) {
    return administrator;
  }
  // Looks for any other administrator of the same scope. With A and B both administrators, neither
  // is the last; once B is gone, A is. Members whose permissions were set by hand, without the
  // administrator template, do not count.
  auto others = exists(connection,
                       "SELECT 1 FROM " + table +
                           " m JOIN permission_templates t ON t.id = m.template_id WHERE m." + key +
                           " = ? AND m.user_id <> ? AND t.kind = 'administrator'",
                       scope_id, user_id);
  if (!others) {
    return others.error();
  }
  return !*others;
}

// Checks membership, then the last-administrator rule, then deletes. It must run inside the
// caller's write transaction: if two administrators were removed at the same moment, each check
// could otherwise still see the other one and the scope would end up with none.
Result<RemovalOutcome> remove_member(sqlite::Connection& connection, MembershipScope scope,
                                     const std::string& scope_id, const std::string& user_id) {
  const bool organisation = scope == MembershipScope::organisation;
  auto member = organisation ? in_organisation(connection, scope_id, user_id)
                             : on_project(connection, scope_id, user_id);
  if (!member) {
    return member.error();
  }
  if (!*member) {
    return RemovalOutcome::not_there;
  }
  auto last = is_last_administrator(connection, scope, scope_id, user_id);
  if (!last) {
    return last.error();
  }
  // Refused as an outcome, not an error, with the membership untouched, so the caller can explain
  // the reason.
  if (*last) {
    return RemovalOutcome::last_administrator;
  }
  auto removed = execute(connection,
                         organisation ? "DELETE FROM organisation_members WHERE organisation_id = "
                                        "? AND user_id = ?"
                                      : "DELETE FROM project_members WHERE project_id = ? AND "
                                        "user_id = ?",
                         scope_id, user_id);
  if (!removed) {
    return removed.error();
  }
  return RemovalOutcome::removed;
}

}  // namespace

// People without any organisation are listed too, with the organisation fields empty.
Result<std::vector<DirectoryPerson>> Storage::list_project_people(const std::string& project_id) {
  auto connection = pool_->acquire();
  return query_all<DirectoryPerson>(*connection, people_query("m.project_id = ?1"), read_person,
                                    project_id);
}

// An organisation is listed if it was brought onto the project or if one of its people is there
// for it. The final flag tells the two apart: true only when a project_organisations row exists.
Result<std::vector<ProjectOrganisation>> Storage::list_project_organisations(
    const std::string& project_id) {
  auto connection = pool_->acquire();
  const std::string columns = organisation_columns("o");
  // Derived from the column text, so phone, email and the flag are still found at n, n + 1 and n +
  // 2 when organisation_columns grows.
  const int n = column_count(columns);
  return query_all<ProjectOrganisation>(
      *connection,
      "SELECT " + columns +
          ", o.phone, o.email, EXISTS (SELECT 1 FROM project_organisations po "
          "WHERE po.project_id = ?1 AND po.organisation_id = o.id) FROM organisations o WHERE " +
          on_project_condition() + " ORDER BY o.name COLLATE NOCASE, o.id",
      [n](const sqlite::Statement& row) {
        return ProjectOrganisation{read_organisation(row), row.column_text(n),
                                   row.column_text(n + 1), row.column_int(n + 2) != 0};
      },
      project_id);
}

// Finds the text anywhere in the name. With instr, unlike LIKE, % and _ are ordinary characters.
// Empty text matches every organisation on the project, up to the limit. SQLite's built-in lower
// folds only ASCII letters, so accented capitals do not match their small forms.
Result<std::vector<SearchHit>> Storage::search_directory_organisations(
    const std::string& project_id, const std::string& text, std::size_t limit) {
  auto connection = pool_->acquire();
  return query_all<SearchHit>(
      *connection,
      "SELECT o.id, o.name, o.discipline FROM organisations o WHERE " + on_project_condition() +
          " AND instr(lower(o.name), lower(?2)) > 0 ORDER BY o.name COLLATE NOCASE, o.id "
          "LIMIT ?3",
      [](const sqlite::Statement& row) {
        return SearchHit{row.column_text(0), row.column_text(1), row.column_text(2)};
      },
      project_id, text, static_cast<std::int64_t>(limit));
}

// Expects the id of the membership, as returned in OrganisationUser::id, not a user id.
Result<std::optional<OrganisationUser>> Storage::find_organisation_user(
    const std::string& organisation_user_id) {
  auto connection = pool_->acquire();
  return query_one<OrganisationUser>(*connection, organisation_user_query("om.id = ?"),
                                     read_organisation_user, organisation_user_id);
}

// Members of the given organisations who are not on the project yet. A user in two of them appears
// twice, once per membership, because the choice decides which organisation they would be on the
// project for.
Result<std::vector<OrganisationUser>> Storage::list_project_candidates(
    const std::string& project_id, const std::vector<std::string>& organisation_ids) {
  auto connection = pool_->acquire();
  // Values bind by number, not by place in the text: the project is ?1 although ?2 appears first.
  // An empty list of organisations gives no candidates.
  return query_all<OrganisationUser>(
      *connection,
      organisation_user_query("om.organisation_id IN (SELECT value FROM json_each(?2)) AND NOT "
                              "EXISTS (SELECT 1 FROM project_members pm WHERE pm.project_id = ?1 "
                              "AND pm.user_id = om.user_id)"),
      read_organisation_user, project_id, id_list(organisation_ids).dump());
}

Result<std::vector<OrganisationUser>> Storage::list_organisation_users(
    const std::string& organisation_id) {
  auto connection = pool_->acquire();
  return query_all<OrganisationUser>(*connection, organisation_user_query("om.organisation_id = ?"),
                                     read_organisation_user, organisation_id);
}

// People on the organisation's projects who are not its members. Each row stands for one project
// membership, so its permissions and joining time belong to that project, and someone on two
// projects has two rows.
Result<std::vector<DirectoryPerson>> Storage::list_organisation_candidates(
    const std::string& organisation_id) {
  auto connection = pool_->acquire();
  return query_all<DirectoryPerson>(
      *connection,
      people_query("p.organisation_id = ?1 AND NOT EXISTS (SELECT 1 FROM organisation_members y "
                   "WHERE y.organisation_id = ?1 AND y.user_id = m.user_id)"),
      read_person, organisation_id);
}

// Finds or makes the account, stops if the person is on the project already, joins them to the
// organisation if needed, and then puts them on the project. Everything shares one write
// transaction, so the checks still hold when the inserts run.
Result<AddedPerson> Storage::add_person_to_project(const NewProjectPerson& person) {
  auto connection = pool_->acquire();
  return in_write_transaction<AddedPerson>(*connection, [&]() -> Result<AddedPerson> {
    auto account = account_for(*connection, person.email, person.first_name, person.last_name,
                               person.job_title, person.organisation_id);
    if (!account) {
      return account.error();
    }
    // The outcome is set to `added` in advance and changed only if the person turns out to be on
    // the project.
    AddedPerson added{AddPersonOutcome::added, account->user, account->created, account->pending};
    auto there = on_project(*connection, person.project_id, account->user.id);
    if (!there) {
      return there.error();
    }
    // Leaves before the organisation is touched, so someone already on the project is not joined
    // to the organisation named in the request. A freshly made account has no memberships and
    // cannot end here.
    if (*there) {
      added.outcome = AddPersonOutcome::already_in_project;
      return added;
    }
    auto member = in_organisation(*connection, person.organisation_id, account->user.id);
    if (!member) {
      return member.error();
    }
    // Only a newcomer gets the member template; an existing member keeps theirs, so an
    // administrator is not demoted by being added to a project.
    if (!*member) {
      if (auto joined = assign_builtin_template(*connection, MembershipScope::organisation,
                                                person.organisation_id, account->user.id,
                                                TemplateKind::member);
          !joined) {
        return joined.error();
      }
    }
    // The organisation membership has to exist by now: the directory shows the organisation named
    // here only while the person belongs to it, and would otherwise fall back to another.
    if (auto put = put_on_project(*connection, person.project_id, account->user.id,
                                  person.organisation_id, person.project_template_id);
        !put) {
      return put.error();
    }
    return added;
  });
}

// Adds many people with the same template. Each is on the project for the organisation of the
// membership passed in, which is taken as given and not looked up again here. One failure ends the
// whole batch with an error.
Result<PeopleAdded> Storage::add_project_people(const std::string& project_id,
                                                const std::vector<OrganisationUser>& memberships,
                                                const std::string& project_template_id) {
  auto connection = pool_->acquire();
  return in_write_transaction<PeopleAdded>(*connection, [&]() -> Result<PeopleAdded> {
    PeopleAdded result;
    for (const OrganisationUser& membership : memberships) {
      auto there = on_project(*connection, project_id, membership.user.id);
      if (!there) {
        return there.error();
      }
      // Also catches repeats within the list, since the check sees rows inserted earlier in this
      // transaction. A user passed once for organisation X and once for Y is put on for X, and the
      // second entry adds one to already_there.
      if (*there) {
        ++result.already_there;
        continue;
      }
      if (auto put = put_on_project(*connection, project_id, membership.user.id,
                                    membership.organisation_id, project_template_id);
          !put) {
        return put.error();
      }
      result.added_user_ids.push_back(membership.user.id);
    }
    return result;
  });
}

// The transaction is what keeps remove_member's checks valid until its delete. Only the project
// membership is addressed; organisation memberships are left alone.
Result<RemovalOutcome> Storage::remove_project_person(const std::string& project_id,
                                                      const std::string& user_id) {
  auto connection = pool_->acquire();
  return in_write_transaction<RemovalOutcome>(*connection, [&] {
    return remove_member(*connection, MembershipScope::project, project_id, user_id);
  });
}

// Sets up a guest organisation together with its director and its place on the project, all or
// nothing by way of one write transaction. An empty optional means a duplicate was found before
// anything was written.
Result<std::optional<CreatedGuestOrganisation>> Storage::create_guest_organisation(
    const NewGuestOrganisation& fresh) {
  auto connection = pool_->acquire();
  return in_write_transaction<std::optional<CreatedGuestOrganisation>>(
      *connection, [&]() -> Result<std::optional<CreatedGuestOrganisation>> {
        // With a number, the number alone decides: "123" clashes with a stored "12-3" whatever the
        // names are. Without one, the name must match, ignoring case and outer spaces, and the
        // stored number must be empty as well.
        const std::string number = cleaned_business_number(fresh.organisation.business_number);
        const std::string cleaned = cleaned_business_number_sql("o.business_number");
        // Checked inside the write transaction, so two identical requests cannot both pass.
        auto duplicate =
            number.empty()
                ? exists(*connection,
                         "SELECT 1 FROM organisations o WHERE lower(trim(o.name)) = lower(trim(?)) "
                         "AND " +
                             cleaned + " = ? LIMIT 1",
                         fresh.organisation.name, number)
                : exists(*connection,
                         "SELECT 1 FROM organisations o WHERE " + cleaned + " = ? LIMIT 1", number);
        if (!duplicate) {
          return duplicate.error();
        }
        if (*duplicate) {
          return std::optional<CreatedGuestOrganisation>();
        }
        NewOrganisation organisation = fresh.organisation;
        // Set here whatever the caller passed, so this route cannot create an organisation of
        // another account type.
        organisation.account_type = AccountType::guest;
        auto created = insert_organisation(*connection, organisation);
        if (!created) {
          return created.error();
        }
        // The address may belong to an existing account. That person keeps their own profile and
        // active organisation; the new organisation becomes the active one only for an account
        // made here.
        auto director =
            account_for(*connection, fresh.director_email, fresh.director_first_name,
                        fresh.director_last_name, fresh.director_job_title, created->id);
        if (!director) {
          return director.error();
        }
        // The director becomes administrator, so the guest organisation has someone who can manage
        // it from the start.
        if (auto joined =
                assign_builtin_template(*connection, MembershipScope::organisation, created->id,
                                        director->user.id, TemplateKind::administrator);
            !joined) {
          return joined.error();
        }
        AddedPerson added{AddPersonOutcome::added, director->user, director->created,
                          director->pending};
        auto there = on_project(*connection, fresh.project_id, director->user.id);
        if (!there) {
          return there.error();
        }
        // A director already on the project keeps that membership, with its template and the
        // organisation it names. This does not stop the set-up: the organisation is still created
        // and brought onto the project.
        if (*there) {
          added.outcome = AddPersonOutcome::already_in_project;
        } else if (auto put = put_on_project(*connection, fresh.project_id, director->user.id,
                                             created->id, fresh.project_template_id);
                   !put) {
          return put.error();
        }
        // No conflict clause is needed, as the organisation's id is new and cannot be on the
        // project yet. The explicit row keeps the organisation listed even if the director later
        // leaves the project or was there for another organisation.
        if (auto brought = execute(*connection,
                                   "INSERT INTO project_organisations (project_id, "
                                   "organisation_id, created_at) VALUES (?, ?, ?)",
                                   fresh.project_id, created->id, created->created_at);
            !brought) {
          return brought.error();
        }
        return std::optional<CreatedGuestOrganisation>(
            CreatedGuestOrganisation{std::move(*created), std::move(added)});
      });
}

// Existing members are counted and left as they are, so their template is not reset to member. An
// id given twice is added once and counted once in already_there, because the second check sees
// the first insert.
Result<PeopleAdded> Storage::add_organisation_users(const std::string& organisation_id,
                                                    const std::vector<std::string>& user_ids) {
  auto connection = pool_->acquire();
  return in_write_transaction<PeopleAdded>(*connection, [&]() -> Result<PeopleAdded> {
    PeopleAdded result;
    for (const std::string& user_id : user_ids) {
      auto member = in_organisation(*connection, organisation_id, user_id);
      if (!member) {
        return member.error();
      }
      if (*member) {
        ++result.already_there;
        continue;
      }
      if (auto joined = assign_builtin_template(*connection, MembershipScope::organisation,
                                                organisation_id, user_id, TemplateKind::member);
          !joined) {
        return joined.error();
      }
      result.added_user_ids.push_back(user_id);
    }
    return result;
  });
}

// Deletes the organisation membership but not the person's project memberships. Where one of those
// names this organisation, the directory falls back to the project's own organisation if they
// belong to it, else to the first one they joined.
Result<RemovalOutcome> Storage::remove_organisation_user(const std::string& organisation_id,
                                                         const std::string& user_id) {
  auto connection = pool_->acquire();
  return in_write_transaction<RemovalOutcome>(*connection, [&] {
    return remove_member(*connection, MembershipScope::organisation, organisation_id, user_id);
  });
}

}  // namespace ostrel::service
