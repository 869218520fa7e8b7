// Distribution groups: named sets of a project's people that mail is addressed to.

#include <map>

#include "core/clock.hpp"
#include "core/random_ids.hpp"
#include "storage/storage.hpp"
#include "storage/storage_internal.hpp"

namespace ostrel::service {

using namespace storage_detail;

namespace {

// Stores named groups of a project and the people in them, and puts both together into
// DistributionGroup values. Reading takes two steps on one connection: a query for the group rows,
// then fill_members, which fetches the member ids of the same groups and attaches them by group
// id. Members are added and removed in batches, each batch in one write transaction. The columns
// carry the prefix g, so every query using them has to give the groups table that alias.
constexpr std::string_view kGroupColumns =
    "g.id, g.project_id, g.name, g.description, g.created_by, g.created_at";

// Column positions follow kGroupColumns. The member list stays empty here, since fill_members
// appends to it.
DistributionGroup read_group(const sqlite::Statement& row) {
  DistributionGroup group;
  group.id = row.column_text(0);
  group.project_id = row.column_text(1);
  group.name = row.column_text(2);
  group.description = row.column_text(3);
  group.created_by = row.column_optional_text(4);
  group.created_at = row.column_text(5);
  return group;
}

struct GroupMember {
  std::string group_id;
  std::string user_id;
};

// Fills in the members of the groups, which `condition` (over groups `g`, bound to `key`)
// selects, in the order they were added.
Result<void> fill_members(sqlite::Connection& connection, std::vector<DistributionGroup>& groups,
                          std::string_view condition, const std::string& key) {
  // The condition becomes part of the SQL text, so it must be a fixed string with a single
  // placeholder, while the key is bound as a value. Members added in one call share a timestamp,
  // and user_id then settles their order.
  auto members = query_all<GroupMember>(
      connection,
      "SELECT d.group_id, d.user_id FROM distribution_group_members d "
      "JOIN distribution_groups g ON g.id = d.group_id WHERE " +
          std::string(condition) + " ORDER BY d.created_at, d.user_id",
      [](const sqlite::Statement& row) {
        return GroupMember{row.column_text(0), row.column_text(1)};
      },
      key);
  if (!members) {
    return members.error();
  }
  // The map points into the vector's elements, so the vector must not grow or be reordered while
  // the map is in use.
  std::map<std::string, DistributionGroup*> by_id;
  for (DistributionGroup& group : groups) {
    by_id[group.id] = &group;
  }
  for (GroupMember& member : *members) {
    // The groups and their members are read by separate statements; a member whose group isn't in
    // the vector, for example one created between the two reads, is skipped.
    if (const auto found = by_id.find(member.group_id); found != by_id.end()) {
      found->second->member_user_ids.push_back(std::move(member.user_id));
    }
  }
  return {};
}

}  // namespace

// The id, the creation time and the member list passed in are ignored: the first two are made
// here, and the list is cleared because no member rows are written.
Result<DistributionGroup> Storage::create_distribution_group(const DistributionGroup& group) {
  auto connection = pool_->acquire();
  DistributionGroup created = group;
  created.id = random_id();
  created.created_at = now_iso();
  created.member_user_ids.clear();
  auto done = execute(*connection,
                      "INSERT INTO distribution_groups (id, project_id, name, description, "
                      "created_by, created_at) VALUES (?, ?, ?, ?, ?, ?)",
                      created.id, created.project_id, created.name, created.description,
                      created.created_by, created.created_at);
  if (!done) {
    return done.error();
  }
  return created;
}

// Groups come sorted by name regardless of case; equal names fall back to creation time and then
// id, which keeps the order stable between calls.
Result<std::vector<DistributionGroup>> Storage::list_distribution_groups(
    const std::string& project_id) {
  auto connection = pool_->acquire();
  auto groups = query_all<DistributionGroup>(
      *connection,
      "SELECT " + std::string(kGroupColumns) +
          " FROM distribution_groups g WHERE g.project_id = ? ORDER BY g.name COLLATE NOCASE, "
          "g.created_at, g.id",
      read_group, project_id);
  if (!groups) {
    return groups;
  }
  // Uses the same condition as the group query, so one further query serves all groups instead of
  // one per group.
  if (auto filled = fill_members(*connection, *groups, "g.project_id = ?", project_id); !filled) {
    return filled.error();
  }
  return groups;
}

Result<std::optional<DistributionGroup>> Storage::find_distribution_group(const std::string& id) {
  auto connection = pool_->acquire();
  auto group = query_one<DistributionGroup>(
      *connection,
      "SELECT " + std::string(kGroupColumns) + " FROM distribution_groups g WHERE g.id = ?",
      read_group, id);
  // Covers both a failed query and an unknown id; either is handed on as it is, and the code below
  // can rely on a group being present.
  if (!group || !*group) {
    return group;
  }
  // fill_members works on a vector, so the single group is moved into one and moved out again at
  // the end.
  std::vector<DistributionGroup> one = {std::move(**group)};
  if (auto filled = fill_members(*connection, one, "g.id = ?", id); !filled) {
    return filled.error();
  }
  return std::optional<DistributionGroup>(std::move(one.front()));
}

// Replaces both texts together, so a caller changing one has to pass the current value of the
// other. SQLite counts matched rows, so the result is true even if the texts stay the same.
Result<bool> Storage::update_distribution_group(const std::string& id, const std::string& name,
                                                const std::string& description) {
  auto connection = pool_->acquire();
  auto done =
      execute(*connection, "UPDATE distribution_groups SET name = ?, description = ? WHERE id = ?",
              name, description, id);
  if (!done) {
    return done.error();
  }
  return connection->changes() > 0;
}

// The result is false when no group has this id, which is not treated as an error.
Result<bool> Storage::delete_distribution_group(const std::string& id) {
  auto connection = pool_->acquire();
  auto done = execute(*connection, "DELETE FROM distribution_groups WHERE id = ?", id);
  if (!done) {
    return done.error();
  }
  return connection->changes() > 0;
}

// Returns just the people newly added, in the order given. An error on any of them leaves the
// whole batch uncommitted.
Result<std::vector<std::string>> Storage::add_distribution_group_members(
    const std::string& group_id, const std::vector<std::string>& user_ids) {
  auto connection = pool_->acquire();
  return in_write_transaction<std::vector<std::string>>(
      *connection, [&]() -> Result<std::vector<std::string>> {
        std::vector<std::string> added;
        // Taken once, so that everyone in the batch gets the same time.
        const std::string now = now_iso();
        for (const std::string& user_id : user_ids) {
          // Only people on the group's project; the project's membership is read in the same
          // transaction, so nobody who has just left it slips in.
          auto done = execute(*connection,
                              "INSERT INTO distribution_group_members (group_id, user_id, "
                              "created_at) SELECT g.id, m.user_id, ?3 FROM distribution_groups g "
                              "JOIN project_members m ON m.project_id = g.project_id "
                              "WHERE g.id = ?1 AND m.user_id = ?2 "
                              "ON CONFLICT (group_id, user_id) DO NOTHING",
                              group_id, user_id, now);
          if (!done) {
            return done.error();
          }
          // No row is inserted for an unknown group, for someone outside the project or for
          // someone already in the group. Given a, b, a with b outside the project, the result
          // holds a once.
          if (connection->changes() > 0) {
            added.push_back(user_id);
          }
        }
        return added;
      });
}

// Counts the rows really deleted: ids that aren't in the group, or that come a second time in the
// list, add 0. The count is returned only if the whole batch commits.
Result<std::size_t> Storage::remove_distribution_group_members(
    const std::string& group_id, const std::vector<std::string>& user_ids) {
  auto connection = pool_->acquire();
  return in_write_transaction<std::size_t>(*connection, [&]() -> Result<std::size_t> {
    std::size_t removed = 0;
    for (const std::string& user_id : user_ids) {
      auto done = execute(*connection,
                          "DELETE FROM distribution_group_members WHERE group_id = ? AND "
                          "user_id = ?",
                          group_id, user_id);
      if (!done) {
        return done.error();
      }
      removed += static_cast<std::size_t>(connection->changes());
    }
    return removed;
  });
}

}  // namespace ostrel::service
