// Commercial settings: the flat lists, the cost code tree, project activation, the project's
// default tax rate and retention defaults.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <set>

#include "core/clock.hpp"
#include "core/random_ids.hpp"
#include "storage/settings_seed.hpp"
#include "storage/settings_store.hpp"
#include "storage/storage.hpp"
#include "storage/storage_internal.hpp"

namespace ostrel::service {

using namespace storage_detail;

// Keeps an organisation's commercial settings and what each project makes of them. An entry
// without a project id is a template of the organisation, which a project uses once an activation
// row switches it on; an entry with one belongs to that project alone. Cost codes form a tree per
// organisation, with parents, levels and sibling order stored on each row. The helpers taking a
// connection open no transaction, so the SettingsStore methods and other callers can combine
// several of them in one.
std::string_view setting_kind_text(SettingKind kind) {
  switch (kind) {
    case SettingKind::cost_type:
      return "cost_type";
    case SettingKind::contract_type:
      return "contract_type";
    case SettingKind::contract_status:
      return "contract_status";
    case SettingKind::tax_rate:
      return "tax_rate";
    case SettingKind::compliance_type:
      return "compliance_type";
    case SettingKind::procurement_status:
      return "procurement_status";
    // Leaves the switch for the return below, which also gives the function a result for a value
    // outside the enumeration.
    case SettingKind::procurement_category:
      break;
  }
  return "procurement_category";
}

std::optional<SettingKind> setting_kind_from_text(std::string_view text) {
  // Parsing runs setting_kind_text over this list, so the two directions cannot disagree. A new
  // kind must be added here as well, or its stored rows would read back as the fallback in
  // read_entry.
  for (SettingKind kind :
       {SettingKind::cost_type, SettingKind::contract_type, SettingKind::contract_status,
        SettingKind::tax_rate, SettingKind::compliance_type, SettingKind::procurement_status,
        SettingKind::procurement_category}) {
    if (setting_kind_text(kind) == text) {
      return kind;
    }
  }
  return std::nullopt;
}

namespace {

constexpr std::string_view kEntryColumns =
    "s.id, s.kind, s.organisation_id, s.project_id, s.code, s.name, s.description, s.prefix, "
    "s.style, s.rate, s.is_default, s.category, s.is_required, s.frequency, s.created_at";
// Also the index of the extra column that queries append after kEntryColumns, which
// read_entry_with_activation reads. It must equal the number of columns listed above.
constexpr int kEntryColumnCount = 15;

// Cost types and tax rates are known by their codes; the other lists by their names.
bool keyed_by_code(SettingKind kind) {
  return kind == SettingKind::cost_type || kind == SettingKind::tax_rate;
}

// The id comes last so that entries with equal names keep a stable order. list_active_entries
// replaces the leading " ORDER BY " by its length, so the text has to start with exactly that.
std::string entry_order(SettingKind kind) {
  return keyed_by_code(kind) ? " ORDER BY s.code COLLATE NOCASE, s.name COLLATE NOCASE, s.id"
                             : " ORDER BY s.name COLLATE NOCASE, s.id";
}

SettingEntry read_entry(const sqlite::Statement& row) {
  SettingEntry entry;
  entry.id = row.column_text(0);
  // A kind text that is not known does not fail the read; the entry comes back as a contract type.
  entry.kind = setting_kind_from_text(row.column_text(1)).value_or(SettingKind::contract_type);
  entry.organisation_id = row.column_text(2);
  entry.project_id = row.column_optional_text(3);
  entry.code = row.column_text(4);
  entry.name = row.column_text(5);
  entry.description = row.column_optional_text(6);
  entry.prefix = row.column_text(7);
  entry.style = row.column_text(8);
  entry.rate_ten_thousandths = row.column_int(9);
  entry.is_default = row.column_int(10) != 0;
  entry.category = row.column_text(11);
  entry.is_required = row.column_int(12) != 0;
  entry.frequency = row.column_text(13);
  entry.created_at = row.column_text(14);
  return entry;
}

// For queries that append an activation flag after kEntryColumns. Entries read with plain
// read_entry keep the default is_active, which says nothing about a project.
SettingEntry read_entry_with_activation(const sqlite::Statement& row) {
  SettingEntry entry = read_entry(row);
  entry.is_active = row.column_int(kEntryColumnCount) != 0;
  return entry;
}

// Expects a query with a single placeholder, for the id, and reports whether it gives a row.
Result<bool> exists(sqlite::Connection& connection, std::string_view sql, const std::string& id) {
  auto found = query_one<int>(
      connection, sql, [](const sqlite::Statement&) { return 1; }, id);
  if (!found) {
    return found.error();
  }
  return found->has_value();
}

// Only cost types need a code of their own, and it must be unique across the organisation, the
// projects' own entries included. Leaving out the entry's own id lets an update keep its code.
Result<bool> code_taken(sqlite::Connection& connection, const SettingEntry& entry) {
  if (entry.kind != SettingKind::cost_type) {
    return false;
  }
  auto found = query_one<int>(
      connection,
      "SELECT 1 FROM commercial_settings WHERE kind = 'cost_type' AND organisation_id = ? "
      "AND code = ? AND id <> ?",
      [](const sqlite::Statement&) { return 1; }, entry.organisation_id, entry.code, entry.id);
  if (!found) {
    return found.error();
  }
  return found->has_value();
}

// Writes the entry as given, without checks and without touching other defaults; callers follow it
// with apply_tax_default where tax rates can occur. A creation time already set is kept, which
// lets adopted entries retain their old one.
Result<void> insert_entry(sqlite::Connection& connection, const SettingEntry& entry) {
  return execute(connection,
                 "INSERT INTO commercial_settings (id, kind, organisation_id, project_id, code, "
                 "name, description, prefix, style, rate, is_default, category, is_required, "
                 "frequency, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                 entry.id, setting_kind_text(entry.kind), entry.organisation_id, entry.project_id,
                 entry.code, entry.name, entry.description, entry.prefix, entry.style,
                 entry.rate_ten_thousandths, entry.is_default, entry.category, entry.is_required,
                 entry.frequency, entry.created_at.empty() ? now_iso() : entry.created_at);
}

// Records the project's choice, replacing an earlier one, then brings the flags into line. The two
// statements belong together, so callers run this inside a transaction.
Result<void> choose_project_tax_rate(sqlite::Connection& connection, const std::string& project_id,
                                     const std::string& rate_id) {
  if (auto chosen = execute(connection,
                            "INSERT INTO project_default_tax_rates (project_id, tax_rate_id, "
                            "updated_at) VALUES (?, ?, ?) ON CONFLICT (project_id) DO UPDATE SET "
                            "tax_rate_id = excluded.tax_rate_id, updated_at = excluded.updated_at",
                            project_id, rate_id, now_iso());
      !chosen) {
    return chosen;
  }
  // The project's own rates carry the flag only on the chosen one.
  return execute(connection,
                 "UPDATE commercial_settings SET is_default = (id = ?) "
                 "WHERE kind = 'tax_rate' AND project_id = ?",
                 rate_id, project_id);
}

// Keeps a single default: among the organisation's templates, or as the project's choice.
Result<void> apply_tax_default(sqlite::Connection& connection, const SettingEntry& entry) {
  if (entry.kind != SettingKind::tax_rate) {
    return {};
  }
  // A template that is not the default changes nothing for the others. One that is takes the flag
  // from the organisation's other templates, leaving the projects' own rates alone.
  if (!entry.project_id) {
    if (!entry.is_default) {
      return {};
    }
    return execute(connection,
                   "UPDATE commercial_settings SET is_default = 0 WHERE kind = 'tax_rate' "
                   "AND organisation_id = ? AND project_id IS NULL AND id <> ?",
                   entry.organisation_id, entry.id);
  }
  if (entry.is_default) {
    return choose_project_tax_rate(connection, *entry.project_id, entry.id);
  }
  // A project rate saved without the flag gives up the project's choice only if it was the chosen
  // one. The test on tax_rate_id keeps a choice of another rate in place.
  return execute(connection,
                 "DELETE FROM project_default_tax_rates WHERE project_id = ? AND tax_rate_id = ?",
                 *entry.project_id, entry.id);
}

// Inserts the entries that have no counterpart yet in the same organisation, kind and project, and
// returns just those. Codes or names are compared without regard to ASCII case, so with "Labour"
// stored, a wanted "labour" is skipped. Each insert is visible to the next lookup, so a repeat
// within the list is skipped too.
Result<std::vector<SettingEntry>> insert_missing_entries(sqlite::Connection& connection,
                                                         const std::vector<SettingEntry>& entries) {
  std::vector<SettingEntry> created;
  for (const SettingEntry& wanted : entries) {
    const bool by_code = keyed_by_code(wanted.kind);
    // NULL never equals NULL in SQL, so coalesce turns a missing project id into an empty text on
    // both sides. Without it templates would not be recognised and would be inserted again on each
    // call.
    auto present = query_one<int>(
        connection,
        by_code ? "SELECT 1 FROM commercial_settings WHERE organisation_id = ? AND kind = ? "
                  "AND coalesce(project_id, '') = coalesce(?, '') AND lower(code) = lower(?)"
                : "SELECT 1 FROM commercial_settings WHERE organisation_id = ? AND kind = ? "
                  "AND coalesce(project_id, '') = coalesce(?, '') AND lower(name) = lower(?)",
        [](const sqlite::Statement&) { return 1; }, wanted.organisation_id,
        setting_kind_text(wanted.kind), wanted.project_id, by_code ? wanted.code : wanted.name);
    if (!present) {
      return present.error();
    }
    if (present->has_value()) {
      continue;
    }
    // The id and creation time of the wanted entry are ignored; a new row gets its own.
    SettingEntry entry = wanted;
    entry.id = random_id();
    entry.created_at = now_iso();
    if (entry.kind == SettingKind::tax_rate && entry.is_default) {
      // A default the organisation (or project) chose itself stays the default.
      auto has_default = query_one<int>(
          connection,
          "SELECT 1 FROM commercial_settings s LEFT JOIN project_default_tax_rates d "
          "ON d.tax_rate_id = s.id WHERE s.organisation_id = ? AND s.kind = 'tax_rate' "
          "AND coalesce(s.project_id, '') = coalesce(?, '') "
          "AND (s.is_default = 1 OR d.tax_rate_id IS NOT NULL)",
          [](const sqlite::Statement&) { return 1; }, entry.organisation_id, entry.project_id);
      if (!has_default) {
        return has_default.error();
      }
      // If two new templates in one call both ask to be the default, the first gets the flag and
      // the second, finding it stored, is inserted without it.
      entry.is_default = !has_default->has_value();
    }
    if (auto done = insert_entry(connection, entry); !done) {
      return done.error();
    }
    if (auto done = apply_tax_default(connection, entry); !done) {
      return done.error();
    }
    created.push_back(std::move(entry));
  }
  return created;
}

// One row per project and entry: a repeated call updates the flag. Switching off stores a zero and
// does not delete the row, and the queries here treat both the same.
Result<void> put_activation(sqlite::Connection& connection, const std::string& project_id,
                            const std::string& entry_id, bool active) {
  return execute(connection,
                 "INSERT INTO commercial_setting_activations (project_id, setting_id, is_active, "
                 "updated_at) VALUES (?, ?, ?, ?) ON CONFLICT (project_id, setting_id) DO UPDATE "
                 "SET is_active = excluded.is_active, updated_at = excluded.updated_at",
                 project_id, entry_id, active, now_iso());
}

// Switches on the organisation's templates for the project, of one kind or, when kind is empty, of
// all kinds. Templates switched off earlier are switched on again.
Result<int> activate_templates(sqlite::Connection& connection, const std::string& organisation_id,
                               const std::string& project_id, std::optional<SettingKind> kind) {
  // Without a kind the text is empty, which makes the first half of the kind condition true for
  // each row.
  const std::string kind_text = kind ? std::string(setting_kind_text(*kind)) : std::string();
  if (auto done = execute(connection,
                          "INSERT INTO commercial_setting_activations (project_id, setting_id, "
                          "is_active, updated_at) SELECT ?, id, 1, ? FROM commercial_settings "
                          "WHERE organisation_id = ? AND project_id IS NULL "
                          "AND (? = '' OR kind = ?) ON CONFLICT (project_id, setting_id) "
                          "DO UPDATE SET is_active = 1, updated_at = excluded.updated_at",
                          project_id, now_iso(), organisation_id, kind_text, kind_text);
      !done) {
    return done.error();
  }
  // The count covers rows inserted and rows updated, so templates that were already active are
  // counted as well.
  return static_cast<int>(connection.changes());
}

// Orders as text, which SQLite's REAL column turns back into a number; the shortest form that
// reads back as the same double.
std::string order_text(double order) {
  // The shortest form of a double takes at most 24 characters, so the buffer cannot run out and
  // the error code needs no test.
  char buffer[64];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, order);
  return std::string(buffer, written.ptr);
}

double order_from_text(const std::string& text) {
  // Stays zero if the text does not start with a number or the number is out of range, since
  // from_chars then leaves its target alone.
  double value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

constexpr std::string_view kCodeColumns =
    "c.id, c.organisation_id, c.code, c.name, c.description, c.parent_id, c.level, "
    "c.sort_order, c.created_at";
// Plays the same part for cost codes as kEntryColumnCount does for entries: the index of the
// appended activation flag.
constexpr int kCodeColumnCount = 9;

CostCode read_code(const sqlite::Statement& row) {
  CostCode code;
  code.id = row.column_text(0);
  code.organisation_id = row.column_text(1);
  code.code = row.column_text(2);
  code.name = row.column_text(3);
  code.description = row.column_optional_text(4);
  code.parent_id = row.column_optional_text(5);
  code.level = static_cast<int>(row.column_int(6));
  // Read as text to match order_text, so fractional positions between two siblings survive the
  // round trip.
  code.order = order_from_text(row.column_text(7));
  code.created_at = row.column_text(8);
  return code;
}

CostCode read_code_with_activation(const sqlite::Statement& row) {
  CostCode code = read_code(row);
  code.is_active = row.column_int(kCodeColumnCount) != 0;
  return code;
}

// Each code followed by its children, siblings by order then code. A code whose parent is not in
// the list stands at the top.
std::vector<CostCode> in_tree_order(std::vector<CostCode> codes) {
  // All ids are collected before any code is placed, because the rows arrive in no set order and a
  // child may come before its parent.
  std::set<std::string> ids;
  for (const CostCode& code : codes) {
    ids.insert(code.id);
  }
  std::map<std::string, std::vector<const CostCode*>> children;  // "" holds the top level
  for (const CostCode& code : codes) {
    const bool placed = code.parent_id && ids.count(*code.parent_id) > 0;
    // The lists hold pointers into codes, so that vector must not change until the ordered copy is
    // finished.
    children[placed ? *code.parent_id : std::string()].push_back(&code);
  }
  for (auto& [parent, list] : children) {
    std::sort(list.begin(), list.end(), [](const CostCode* a, const CostCode* b) {
      return a->order != b->order ? a->order < b->order : a->code < b->code;
    });
  }
  std::vector<CostCode> ordered;
  ordered.reserve(codes.size());
  std::vector<const CostCode*> stack;
  const auto push_children = [&](const std::string& parent) {
    const auto found = children.find(parent);
    if (found != children.end()) {
      // Children are pushed last to first so that the first is popped first. With 1, its child
      // 1.1, and 2, the stack takes 2 then 1; popping 1 pushes 1.1, and the result is 1, 1.1, 2.
      for (auto it = found->second.rbegin(); it != found->second.rend(); ++it) {
        stack.push_back(*it);
      }
    }
  };
  push_children("");
  std::set<std::string> seen;
  while (!stack.empty()) {
    const CostCode* code = stack.back();
    stack.pop_back();
    // An id that occurs twice in the input is listed once.
    if (!seen.insert(code->id).second) {
      continue;
    }
    ordered.push_back(*code);
    push_children(code->id);
  }
  return ordered;
}

// The part of a cost code needed to check and number the tree. Callers change parent_id to the
// planned parent while level stays as stored, which is how recompute_levels can tell what has
// changed.
struct TreeNode {
  std::optional<std::string> parent_id;
  int level = 1;
};

// Loads the codes of one organisation only. An id that belongs to another is therefore absent from
// the map, and callers report it as missing.
Result<std::map<std::string, TreeNode>> load_tree(sqlite::Connection& connection,
                                                  const std::string& organisation_id) {
  struct Row {
    std::string id;
    std::optional<std::string> parent_id;
    int level;
  };
  auto rows = query_all<Row>(
      connection, "SELECT id, parent_id, level FROM cost_codes WHERE organisation_id = ?",
      [](const sqlite::Statement& row) {
        return Row{row.column_text(0), row.column_optional_text(1),
                   static_cast<int>(row.column_int(2))};
      },
      organisation_id);
  if (!rows) {
    return rows.error();
  }
  std::map<std::string, TreeNode> tree;
  for (Row& row : *rows) {
    tree.emplace(row.id, TreeNode{std::move(row.parent_id), row.level});
  }
  return tree;
}

// Would following parents from `id` ever come back to it?
bool in_cycle(const std::map<std::string, TreeNode>& tree, const std::string& id) {
  // The id must be in the tree, because at() throws otherwise; callers test for it first. A code
  // made its own parent is caught on the first step.
  std::optional<std::string> current = tree.at(id).parent_id;
  // A chain without a loop has fewer steps than the tree has codes, so the bound ends the walk
  // when it has run into a loop that does not contain the id.
  for (std::size_t steps = 0; current && steps <= tree.size(); ++steps) {
    if (*current == id) {
      return true;
    }
    const auto found = tree.find(*current);
    if (found == tree.end()) {
      return false;
    }
    current = found->second.parent_id;
  }
  // A parent still left after that many steps means the walk is stuck in a loop further up, which
  // counts as a cycle too. Reaching the top leaves no parent and gives false.
  return current.has_value();
}

// Counts the code and its ancestors, so a code at the top has level 1 and a grandchild level 3. A
// parent that is not in the tree ends the count as if the top had been reached.
int depth_of(const std::map<std::string, TreeNode>& tree, const std::string& id) {
  int level = 1;
  std::optional<std::string> current = tree.at(id).parent_id;
  // The bound on level makes the walk end even if the parents form a loop.
  while (current && level <= static_cast<int>(tree.size())) {
    const auto found = tree.find(*current);
    if (found == tree.end()) {
      break;
    }
    ++level;
    current = found->second.parent_id;
  }
  return level;
}

// Writes the level every code has from its parents (only where it changed).
Result<void> recompute_levels(sqlite::Connection& connection,
                              const std::map<std::string, TreeNode>& tree) {
  // Goes over the whole tree and not just the moved codes, since a move shifts everything below
  // it. A code at level 2 with a child at level 3, moved to the top, gives updates to 1 and 2.
  for (const auto& [id, node] : tree) {
    const int level = depth_of(tree, id);
    if (level == node.level) {
      continue;
    }
    if (auto done = execute(connection, "UPDATE cost_codes SET level = ? WHERE id = ?", level, id);
        !done) {
      return done;
    }
  }
  return {};
}

Result<std::optional<CostCode>> find_code(sqlite::Connection& connection, const std::string& id) {
  return query_one<CostCode>(
      connection, "SELECT " + std::string(kCodeColumns) + " FROM cost_codes c WHERE c.id = ?",
      read_code, id);
}

// Unlike code_taken this applies to each cost code: codes are unique within an organisation,
// compared exactly, and a code does not clash with itself.
Result<bool> cost_code_taken(sqlite::Connection& connection, const CostCode& code) {
  auto found = query_one<int>(
      connection, "SELECT 1 FROM cost_codes WHERE organisation_id = ? AND code = ? AND id <> ?",
      [](const sqlite::Statement&) { return 1; }, code.organisation_id, code.code, code.id);
  if (!found) {
    return found.error();
  }
  return found->has_value();
}

// Adds the templates whose code the organisation does not have yet and returns only the new ones.
// Existing codes keep their name, place and order. A parent must come before its children in the
// list, because it is looked up among the codes stored or created so far.
Result<std::vector<CostCode>> insert_missing_cost_codes(
    sqlite::Connection& connection, const std::string& organisation_id,
    const std::vector<CostCodeTemplate>& templates) {
  struct Known {
    std::string id;
    std::optional<std::string> parent_id;
    int level;
    double order;
  };
  auto existing = query_all<std::pair<std::string, Known>>(
      connection,
      "SELECT code, id, parent_id, level, sort_order FROM cost_codes WHERE organisation_id = ?",
      [](const sqlite::Statement& row) {
        return std::pair<std::string, Known>(
            row.column_text(0),
            Known{row.column_text(1), row.column_optional_text(2),
                  static_cast<int>(row.column_int(3)), order_from_text(row.column_text(4))});
      },
      organisation_id);
  if (!existing) {
    return existing.error();
  }
  std::map<std::string, Known> by_code(existing->begin(), existing->end());
  std::map<std::string, double> last_order;  // by parent id, "" at the top
  for (const auto& [code, known] : by_code) {
    // An absent key starts at zero, so this ends as the highest order among the siblings, or zero
    // if none is above it.
    double& last = last_order[known.parent_id.value_or("")];
    last = std::max(last, known.order);
  }
  std::vector<CostCode> created;
  for (const CostCodeTemplate& wanted : templates) {
    if (by_code.count(wanted.code) > 0) {
      continue;
    }
    CostCode code;
    code.id = random_id();
    code.organisation_id = organisation_id;
    code.code = wanted.code;
    code.name = wanted.name;
    // With no parent code, or one not found, the new code goes to the top with the default level
    // of CostCode.
    const auto parent =
        wanted.parent_code.empty() ? by_code.end() : by_code.find(wanted.parent_code);
    if (parent != by_code.end()) {
      code.parent_id = parent->second.id;
      code.level = parent->second.level + 1;
    }
    double& last = last_order[code.parent_id.value_or("")];
    // New codes go after their siblings on whole numbers. If the highest order so far is 2.5, the
    // next code gets 3 and the one after it 4; under a parent without children the first gets 1.
    // Writing through the reference moves the mark for the following template.
    last = std::floor(last) + 1;
    code.order = last;
    code.created_at = now_iso();
    if (auto done = execute(connection,
                            "INSERT INTO cost_codes (id, organisation_id, parent_id, code, name, "
                            "description, level, sort_order, created_at) "
                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                            code.id, code.organisation_id, code.parent_id, code.code, code.name,
                            code.description, code.level, order_text(code.order), code.created_at);
        !done) {
      return done.error();
    }
    // Registering the new code lets later templates find it as their parent and makes a repeated
    // code in the list be skipped.
    by_code.emplace(code.code, Known{code.id, code.parent_id, code.level, code.order});
    created.push_back(code);
  }
  return created;
}

// The counterpart of put_activation for cost codes. Only the one code is switched; its parent and
// children keep their own flags.
Result<void> put_cost_code_activation(sqlite::Connection& connection, const std::string& project_id,
                                      const std::string& cost_code_id, bool active) {
  return execute(connection,
                 "INSERT INTO cost_code_activations (project_id, cost_code_id, is_active, "
                 "updated_at) VALUES (?, ?, ?, ?) ON CONFLICT (project_id, cost_code_id) DO "
                 "UPDATE SET is_active = excluded.is_active, updated_at = excluded.updated_at",
                 project_id, cost_code_id, active, now_iso());
}

// Replaces the whole row, so values left empty are cleared and not kept from before. Deleting
// first also covers the organisation's own row: its project id is NULL, and SQLite treats NULLs in
// a unique index as distinct, so ON CONFLICT would not catch it. Callers need a transaction, or a
// failed insert would leave the defaults deleted.
Result<void> write_retention(sqlite::Connection& connection, const std::string& organisation_id,
                             const std::optional<std::string>& project_id,
                             const RetentionDefaults& values) {
  if (auto gone = execute(connection,
                          "DELETE FROM retention_defaults WHERE organisation_id = ? "
                          "AND coalesce(project_id, '') = coalesce(?, '')",
                          organisation_id, project_id);
      !gone) {
    return gone;
  }
  return execute(connection,
                 "INSERT INTO retention_defaults (organisation_id, project_id, retention_basis, "
                 "retention_max_value, retention_initial_rate, retention_variation_basis, "
                 "retention_variation_max_value, retention_variation_initial_rate, "
                 "release_min_approval, release_initial_amount, updated_at) "
                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                 organisation_id, project_id, values.basis, values.max_value, values.initial_rate,
                 values.variation_basis, values.variation_max_value, values.variation_initial_rate,
                 values.release_min_approval, values.release_initial_amount, now_iso());
}

}  // namespace

namespace storage_detail {

// Takes the first character of each word in upper case, up to ten, where anything but an ASCII
// letter or digit separates words. "Sub-contract 2024" gives SC2. Bytes of accented letters count
// as separators. A name with no usable character gives CT, so the prefix is never empty.
std::string prefix_from_initials(std::string_view name) {
  std::string prefix;
  bool word_start = true;
  for (const char c : name) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const bool digit = c >= '0' && c <= '9';
    if (!letter && !digit) {
      word_start = true;
      continue;
    }
    if (word_start && prefix.size() < 10) {
      prefix.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
    }
    word_start = false;
  }
  return prefix.empty() ? "CT" : prefix;
}

// Fills in an organisation's settings and, if the seed names a project, switches them all on
// there. Entries and cost codes already present are left as they are, but the retention defaults
// are overwritten. The steps write one after another without a transaction of their own, so the
// caller has to provide one if they are to succeed or fail together.
Result<void> insert_settings_seed(sqlite::Connection& connection, const SettingsSeed& seed) {
  std::vector<SettingEntry> entries = seed.entries;
  for (SettingEntry& entry : entries) {
    // Each entry is made a template of the seed's organisation, whatever ids it carried; hence the
    // copy of the list.
    entry.organisation_id = seed.organisation_id;
    entry.project_id = std::nullopt;
  }
  if (auto made = insert_missing_entries(connection, entries); !made) {
    return made.error();
  }
  auto codes = insert_missing_cost_codes(connection, seed.organisation_id, seed.cost_codes);
  if (!codes) {
    return codes.error();
  }
  if (auto done = write_retention(connection, seed.organisation_id, std::nullopt, seed.retention);
      !done) {
    return done;
  }
  if (seed.project_id.empty()) {
    return {};
  }
  // Activation selects from the stored rows, so it has to come after the inserts above. It covers
  // templates that existed before the seed as well as new ones.
  if (auto done =
          activate_templates(connection, seed.organisation_id, seed.project_id, std::nullopt);
      !done) {
    return done.error();
  }
  return execute(connection,
                 "INSERT INTO cost_code_activations (project_id, cost_code_id, is_active, "
                 "updated_at) SELECT ?, id, 1, ? FROM cost_codes WHERE organisation_id = ? "
                 "AND true ON CONFLICT (project_id, cost_code_id) DO UPDATE SET is_active = 1",
                 seed.project_id, now_iso(), seed.organisation_id);
}

// Moves the contract tool types into the commercial settings. Organisation types become templates;
// a project type becomes an activation if a template of the same name exists, and otherwise an
// entry of the project.
Result<void> adopt_contract_tool_types(sqlite::Connection& connection) {
  struct Row {
    std::string id;
    std::string organisation_id;
    std::optional<std::string> project_id;
    std::string name;
    std::string created_at;
  };
  // IS NOT NULL sorts as 0 or 1, so the organisations' types come first. The project types after
  // them depend on it: their lookup by name finds only templates already inserted.
  auto rows = query_all<Row>(
      connection,
      "SELECT id, organisation_id, project_id, name, created_at FROM tool_types "
      "WHERE category = 'contract' ORDER BY project_id IS NOT NULL, position",
      [](const sqlite::Statement& row) {
        return Row{row.column_text(0), row.column_text(1), row.column_optional_text(2),
                   row.column_text(3), row.column_text(4)};
      });
  if (!rows) {
    return rows.error();
  }
  for (const Row& row : *rows) {
    if (row.project_id) {
      auto template_id = query_one<std::string>(
          connection,
          "SELECT id FROM commercial_settings WHERE organisation_id = ? AND project_id IS NULL "
          "AND kind = 'contract_type' AND name = ?",
          [](const sqlite::Statement& found) { return found.column_text(0); }, row.organisation_id,
          row.name);
      if (!template_id) {
        return template_id.error();
      }
      // Nothing is copied for this row; the project uses the template from now on, and the type's
      // own id is dropped with the row.
      if (*template_id) {
        if (auto done = put_activation(connection, *row.project_id, **template_id, true); !done) {
          return done;
        }
        continue;
      }
    }
    SettingEntry entry;
    // Keeping the old id means that anything holding it can still find the entry under its new
    // table.
    entry.id = row.id;
    entry.kind = SettingKind::contract_type;
    entry.organisation_id = row.organisation_id;
    entry.project_id = row.project_id;
    entry.name = row.name;
    entry.prefix = prefix_from_initials(row.name);
    entry.created_at = row.created_at;
    if (auto done = insert_entry(connection, entry); !done) {
      return done;
    }
  }
  // Runs after the copying, so a failure above returns before any old row is deleted.
  return execute(connection, "DELETE FROM tool_types WHERE category = ?", "contract");
}

}  // namespace storage_detail

SettingsStore::SettingsStore(Storage& storage) : pool_(storage.connection_pool()) {}

// Reads through read_entry, so is_active is not filled in; it depends on a project, and none is
// given here.
Result<std::optional<SettingEntry>> SettingsStore::find_entry(const std::string& id) {
  auto connection = pool_.acquire();
  return query_one<SettingEntry>(
      *connection,
      "SELECT " + std::string(kEntryColumns) + " FROM commercial_settings s WHERE s.id = ?",
      read_entry, id);
}

// Refusals such as a taken id come back as EntryWrite values, while errors are kept for failed
// statements. The checks and the insert share a write transaction, so no other writer can take the
// id or code in between.
Result<EntryWrite> SettingsStore::create_entry(const SettingEntry& entry) {
  auto connection = pool_.acquire();
  return in_write_transaction<EntryWrite>(*connection, [&]() -> Result<EntryWrite> {
    auto taken = exists(*connection, "SELECT 1 FROM commercial_settings WHERE id = ?", entry.id);
    if (!taken) {
      return taken.error();
    }
    if (*taken) {
      return EntryWrite::id_taken;
    }
    auto code = code_taken(*connection, entry);
    if (!code) {
      return code.error();
    }
    if (*code) {
      return EntryWrite::code_taken;
    }
    if (auto done = insert_entry(*connection, entry); !done) {
      return done.error();
    }
    // After the insert, so that the project's choice of default refers to a rate that is already
    // stored.
    if (auto done = apply_tax_default(*connection, entry); !done) {
      return done.error();
    }
    return EntryWrite::done;
  });
}

// Kind, organisation, project and creation time are not written. The code check and the tax
// default still read the first three from the argument, so the caller must pass them as they are
// stored, best by changing an entry obtained from find_entry.
Result<EntryWrite> SettingsStore::update_entry(const SettingEntry& entry) {
  auto connection = pool_.acquire();
  return in_write_transaction<EntryWrite>(*connection, [&]() -> Result<EntryWrite> {
    auto code = code_taken(*connection, entry);
    if (!code) {
      return code.error();
    }
    if (*code) {
      return EntryWrite::code_taken;
    }
    if (auto done = execute(*connection,
                            "UPDATE commercial_settings SET code = ?, name = ?, description = ?, "
                            "prefix = ?, style = ?, rate = ?, is_default = ?, category = ?, "
                            "is_required = ?, frequency = ? WHERE id = ?",
                            entry.code, entry.name, entry.description, entry.prefix, entry.style,
                            entry.rate_ten_thousandths, entry.is_default, entry.category,
                            entry.is_required, entry.frequency, entry.id);
        !done) {
      return done.error();
    }
    // Read straight after the UPDATE, before apply_tax_default runs statements that change the
    // count. SQLite counts matched rows even if their values stay the same, so zero means there is
    // no such id.
    if (connection->changes() == 0) {
      return EntryWrite::missing;
    }
    if (auto done = apply_tax_default(*connection, entry); !done) {
      return done.error();
    }
    return EntryWrite::done;
  });
}

// False means there was no entry with this id; a failed statement is an error instead.
Result<bool> SettingsStore::delete_entry(const std::string& id) {
  auto connection = pool_.acquire();
  if (auto done = execute(*connection, "DELETE FROM commercial_settings WHERE id = ?", id); !done) {
    return done.error();
  }
  return connection->changes() > 0;
}

// Without a project id this lists the organisation's templates; with one, only that project's own
// entries and not the templates it uses.
Result<std::vector<SettingEntry>> SettingsStore::list_entries(
    const std::string& organisation_id, const std::optional<std::string>& project_id,
    SettingKind kind) {
  auto connection = pool_.acquire();
  return query_all<SettingEntry>(
      *connection,
      "SELECT " + std::string(kEntryColumns) +
          " FROM commercial_settings s WHERE s.organisation_id = ? AND s.kind = ? "
          "AND coalesce(s.project_id, '') = coalesce(?, '')" +
          entry_order(kind),
      read_entry, organisation_id, setting_kind_text(kind), project_id);
}

// Lists the templates whether or not the project uses them, each with its flag. The project id is
// matched in the join condition, because in the WHERE clause it would drop templates that have no
// activation row; coalesce reads those as inactive. It is also bound first, as its placeholder
// comes first.
Result<std::vector<SettingEntry>> SettingsStore::list_templates_for_project(
    const std::string& organisation_id, const std::string& project_id, SettingKind kind) {
  auto connection = pool_.acquire();
  return query_all<SettingEntry>(
      *connection,
      "SELECT " + std::string(kEntryColumns) +
          ", coalesce(a.is_active, 0) FROM commercial_settings s "
          "LEFT JOIN commercial_setting_activations a ON a.setting_id = s.id AND a.project_id = ? "
          "WHERE s.organisation_id = ? AND s.kind = ? AND s.project_id IS NULL" +
          entry_order(kind),
      read_entry_with_activation, project_id, organisation_id, setting_kind_text(kind));
}

// What the project can use: the organisation's templates switched on for it, and its own entries,
// which need no activation. The left join keeps the latter, and the constant 1 marks each result
// as active.
Result<std::vector<SettingEntry>> SettingsStore::list_active_entries(
    const std::string& organisation_id, const std::string& project_id, SettingKind kind) {
  auto connection = pool_.acquire();
  std::string order = entry_order(kind);
  // Puts the sort by origin in front of the usual one: templates give 0 and come first, the
  // project's own entries give 1 and follow.
  order.replace(0, std::string_view(" ORDER BY ").size(), " ORDER BY s.project_id IS NOT NULL, ");
  return query_all<SettingEntry>(
      *connection,
      "SELECT " + std::string(kEntryColumns) +
          ", 1 FROM commercial_settings s "
          "LEFT JOIN commercial_setting_activations a ON a.setting_id = s.id AND a.project_id = ?1 "
          "WHERE s.kind = ?3 AND ((s.project_id IS NULL AND s.organisation_id = ?2 "
          "AND a.is_active = 1) OR (s.project_id = ?1 AND s.organisation_id = ?2))" +
          order,
      read_entry_with_activation, project_id, organisation_id, setting_kind_text(kind));
}

// Returns only the entries it created, so an empty list means that all of them were already there.
Result<std::vector<SettingEntry>> SettingsStore::create_missing_entries(
    const std::vector<SettingEntry>& entries) {
  auto connection = pool_.acquire();
  return in_write_transaction<std::vector<SettingEntry>>(
      *connection, [&]() { return insert_missing_entries(*connection, entries); });
}

Result<void> SettingsStore::set_activation(const std::string& project_id,
                                           const std::string& entry_id, bool active) {
  auto connection = pool_.acquire();
  return put_activation(*connection, project_id, entry_id, active);
}

// Gives the number of templates of this kind now active, not the number newly switched on.
Result<int> SettingsStore::activate_all(const std::string& organisation_id,
                                        const std::string& project_id, SettingKind kind) {
  auto connection = pool_.acquire();
  return in_write_transaction<int>(*connection, [&]() -> Result<int> {
    return activate_templates(*connection, organisation_id, project_id, kind);
  });
}

// Makes the rate the project's default, in one transaction with the changes that go with it.
Result<void> SettingsStore::set_default_tax_rate(const std::string& project_id,
                                                 const SettingEntry& rate) {
  auto connection = pool_.acquire();
  auto done = in_write_transaction<bool>(*connection, [&]() -> Result<bool> {
    if (auto chosen = choose_project_tax_rate(*connection, project_id, rate.id); !chosen) {
      return chosen.error();
    }
    // A template has to be active to appear in list_active_entries, so choosing one as default
    // switches it on. The project's own rates are listed there without activation.
    if (!rate.project_id) {
      if (auto on = put_activation(*connection, project_id, rate.id, true); !on) {
        return on.error();
      }
    }
    return true;
  });
  // The transaction's bool carries no information; only its error is passed on.
  if (!done) {
    return done.error();
  }
  return {};
}

// Reports only a choice made for the project. It gives an empty optional if there is none and does
// not fall back to the organisation's default template.
Result<std::optional<std::string>> SettingsStore::default_tax_rate_choice(
    const std::string& project_id) {
  auto connection = pool_.acquire();
  return query_one<std::string>(
      *connection, "SELECT tax_rate_id FROM project_default_tax_rates WHERE project_id = ?",
      [](const sqlite::Statement& row) { return row.column_text(0); }, project_id);
}

// The query has no ORDER BY because in_tree_order sorts the codes itself.
Result<std::vector<CostCode>> SettingsStore::list_cost_codes(const std::string& organisation_id) {
  auto connection = pool_.acquire();
  auto codes = query_all<CostCode>(
      *connection,
      "SELECT " + std::string(kCodeColumns) + " FROM cost_codes c WHERE c.organisation_id = ?",
      read_code, organisation_id);
  if (!codes) {
    return codes.error();
  }
  return in_tree_order(std::move(*codes));
}

// Includes the codes that are off for the project, so the tree stays whole; a code without an
// activation row counts as off.
Result<std::vector<CostCode>> SettingsStore::list_cost_codes_for_project(
    const std::string& organisation_id, const std::string& project_id) {
  auto connection = pool_.acquire();
  auto codes = query_all<CostCode>(
      *connection,
      "SELECT " + std::string(kCodeColumns) +
          ", coalesce(a.is_active, 0) FROM cost_codes c LEFT JOIN cost_code_activations a "
          "ON a.cost_code_id = c.id AND a.project_id = ? WHERE c.organisation_id = ?",
      read_code_with_activation, project_id, organisation_id);
  if (!codes) {
    return codes.error();
  }
  return in_tree_order(std::move(*codes));
}

// The inner join leaves only active codes, so a child may appear without its parent. in_tree_order
// then places it at the top, while its level stays the one stored for the full tree.
Result<std::vector<CostCode>> SettingsStore::list_active_cost_codes(
    const std::string& organisation_id, const std::string& project_id) {
  auto connection = pool_.acquire();
  auto codes = query_all<CostCode>(
      *connection,
      "SELECT " + std::string(kCodeColumns) +
          ", 1 FROM cost_codes c JOIN cost_code_activations a ON a.cost_code_id = c.id "
          "AND a.project_id = ? AND a.is_active = 1 WHERE c.organisation_id = ?",
      read_code_with_activation, project_id, organisation_id);
  if (!codes) {
    return codes.error();
  }
  return in_tree_order(std::move(*codes));
}

Result<std::optional<CostCode>> SettingsStore::find_cost_code(const std::string& id) {
  auto connection = pool_.acquire();
  return find_code(*connection, id);
}

// Checks the id, the code and then the parent before inserting. The level and creation time in the
// argument are ignored: the first follows from the parent, the second is the current time.
Result<CostCodeWrite> SettingsStore::create_cost_code(const CostCode& wanted) {
  auto connection = pool_.acquire();
  return in_write_transaction<CostCodeWrite>(*connection, [&]() -> Result<CostCodeWrite> {
    auto taken = exists(*connection, "SELECT 1 FROM cost_codes WHERE id = ?", wanted.id);
    if (!taken) {
      return taken.error();
    }
    if (*taken) {
      return CostCodeWrite::id_taken;
    }
    auto code = cost_code_taken(*connection, wanted);
    if (!code) {
      return code.error();
    }
    if (*code) {
      return CostCodeWrite::code_taken;
    }
    int level = 1;
    if (wanted.parent_id) {
      auto parent = find_code(*connection, *wanted.parent_id);
      if (!parent) {
        return parent.error();
      }
      // A parent in another organisation is treated like one that does not exist, so a tree cannot
      // reach across organisations.
      if (!*parent || (*parent)->organisation_id != wanted.organisation_id) {
        return CostCodeWrite::parent_missing;
      }
      // A new code has no children yet, so its own level is the only one to work out.
      level = (*parent)->level + 1;
    }
    if (auto done =
            execute(*connection,
                    "INSERT INTO cost_codes (id, organisation_id, parent_id, code, name, "
                    "description, level, sort_order, created_at) "
                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                    wanted.id, wanted.organisation_id, wanted.parent_id, wanted.code, wanted.name,
                    wanted.description, level, order_text(wanted.order), now_iso());
        !done) {
      return done.error();
    }
    return CostCodeWrite::done;
  });
}

// Tries the change on the loaded tree before writing it, so a missing parent or a cycle is found
// while the table is still untouched.
Result<CostCodeWrite> SettingsStore::update_cost_code(const CostCode& wanted) {
  auto connection = pool_.acquire();
  return in_write_transaction<CostCodeWrite>(*connection, [&]() -> Result<CostCodeWrite> {
    auto tree = load_tree(*connection, wanted.organisation_id);
    if (!tree) {
      return tree.error();
    }
    if (tree->count(wanted.id) == 0) {
      return CostCodeWrite::missing;
    }
    if (wanted.parent_id && tree->count(*wanted.parent_id) == 0) {
      return CostCodeWrite::parent_missing;
    }
    auto code = cost_code_taken(*connection, wanted);
    if (!code) {
      return code.error();
    }
    if (*code) {
      return CostCodeWrite::code_taken;
    }
    // The cycle check must see the planned parent, so it is set first. If the code is placed under
    // one of its own descendants, the walk upwards comes back to it and the update is refused.
    tree->at(wanted.id).parent_id = wanted.parent_id;
    if (in_cycle(*tree, wanted.id)) {
      return CostCodeWrite::cycle;
    }
    if (auto done = execute(*connection,
                            "UPDATE cost_codes SET code = ?, name = ?, description = ?, "
                            "parent_id = ?, sort_order = ? WHERE id = ?",
                            wanted.code, wanted.name, wanted.description, wanted.parent_id,
                            order_text(wanted.order), wanted.id);
        !done) {
      return done.error();
    }
    // The tree now has the new parents but the old levels, which is what recompute_levels
    // compares. Without this step the code and all below it would keep the level of their former
    // place.
    if (auto done = recompute_levels(*connection, *tree); !done) {
      return done.error();
    }
    return CostCodeWrite::done;
  });
}

// Refuses to delete a code with children, which would otherwise be left with a parent id that
// leads nowhere. The check shares the transaction with the delete, so no child can be added in
// between.
Result<CostCodeRemoval> SettingsStore::delete_cost_code(const std::string& id) {
  auto connection = pool_.acquire();
  return in_write_transaction<CostCodeRemoval>(*connection, [&]() -> Result<CostCodeRemoval> {
    auto children = exists(*connection, "SELECT 1 FROM cost_codes WHERE parent_id = ?", id);
    if (!children) {
      return children.error();
    }
    if (*children) {
      return CostCodeRemoval::has_children;
    }
    if (auto done = execute(*connection, "DELETE FROM cost_codes WHERE id = ?", id); !done) {
      return done.error();
    }
    // An unknown id passes the check for children and shows only here, as a delete that removed
    // nothing.
    return connection->changes() > 0 ? CostCodeRemoval::removed : CostCodeRemoval::missing;
  });
}

// Applies a set of moves as a whole: each is placed in the loaded tree, the result is checked for
// cycles, and only then are rows written. If an id occurs twice, its last move counts, in the tree
// and in the table alike.
Result<CostCodeWrite> SettingsStore::move_cost_codes(const std::string& organisation_id,
                                                     const std::vector<CostCodeMove>& moves) {
  auto connection = pool_.acquire();
  return in_write_transaction<CostCodeWrite>(*connection, [&]() -> Result<CostCodeWrite> {
    auto tree = load_tree(*connection, organisation_id);
    if (!tree) {
      return tree.error();
    }
    for (const CostCodeMove& move : moves) {
      if (tree->count(move.id) == 0) {
        return CostCodeWrite::missing;
      }
      if (move.parent_id && tree->count(*move.parent_id) == 0) {
        return CostCodeWrite::parent_missing;
      }
      // Cycles are looked for after all moves are placed, since a step can look like one on its
      // own. With B under A, the moves "A under B" and "B to the top" are accepted in either
      // order.
      tree->at(move.id).parent_id = move.parent_id;
    }
    for (const CostCodeMove& move : moves) {
      if (in_cycle(*tree, move.id)) {
        return CostCodeWrite::cycle;  // nothing is written: the transaction rolls back
      }
    }
    // Levels are not written here; they follow once for the whole tree below, because a code's
    // level can depend on several of the moves.
    for (const CostCodeMove& move : moves) {
      if (auto done = execute(*connection,
                              "UPDATE cost_codes SET parent_id = ?, sort_order = ? WHERE id = ?",
                              move.parent_id, order_text(move.order), move.id);
          !done) {
        return done.error();
      }
    }
    if (auto done = recompute_levels(*connection, *tree); !done) {
      return done.error();
    }
    return CostCodeWrite::done;
  });
}

// The transaction covers the reading of existing codes as well as the inserts, so the sibling
// orders worked out from them are still right when written.
Result<std::vector<CostCode>> SettingsStore::create_missing_cost_codes(
    const std::string& organisation_id, const std::vector<CostCodeTemplate>& templates) {
  auto connection = pool_.acquire();
  return in_write_transaction<std::vector<CostCode>>(*connection, [&]() {
    return insert_missing_cost_codes(*connection, organisation_id, templates);
  });
}

Result<void> SettingsStore::set_cost_code_activation(const std::string& project_id,
                                                     const std::string& cost_code_id, bool active) {
  auto connection = pool_.acquire();
  return put_cost_code_activation(*connection, project_id, cost_code_id, active);
}

// Looks up exactly the level asked for: a project without its own row gives an empty optional, not
// the organisation's values. The result is filled by position, so the SELECT list must keep the
// order of the members of RetentionDefaults.
Result<std::optional<RetentionDefaults>> SettingsStore::find_retention(
    const std::string& organisation_id, const std::optional<std::string>& project_id) {
  auto connection = pool_.acquire();
  return query_one<RetentionDefaults>(
      *connection,
      "SELECT retention_basis, retention_max_value, retention_initial_rate, "
      "retention_variation_basis, retention_variation_max_value, "
      "retention_variation_initial_rate, release_min_approval, release_initial_amount "
      "FROM retention_defaults WHERE organisation_id = ? "
      "AND coalesce(project_id, '') = coalesce(?, '')",
      [](const sqlite::Statement& row) {
        return RetentionDefaults{row.column_optional_text(0), row.column_optional_text(1),
                                 row.column_optional_text(2), row.column_optional_text(3),
                                 row.column_optional_text(4), row.column_optional_text(5),
                                 row.column_optional_text(6), row.column_optional_text(7)};
      },
      organisation_id, project_id);
}

// The transaction keeps the old row if the new one cannot be written, as write_retention deletes
// before it inserts.
Result<void> SettingsStore::save_retention(const std::string& organisation_id,
                                           const std::optional<std::string>& project_id,
                                           const RetentionDefaults& defaults) {
  auto connection = pool_.acquire();
  auto done = in_write_transaction<bool>(*connection, [&]() -> Result<bool> {
    if (auto written = write_retention(*connection, organisation_id, project_id, defaults);
        !written) {
      return written.error();
    }
    return true;
  });
  if (!done) {
    return done.error();
  }
  return {};
}

// Takes a project id that must be given and compares it directly, so the organisation's own row,
// with its NULL project id, cannot be deleted here. False means the project had no defaults of its
// own.
Result<bool> SettingsStore::delete_retention(const std::string& organisation_id,
                                             const std::string& project_id) {
  auto connection = pool_.acquire();
  if (auto done = execute(*connection,
                          "DELETE FROM retention_defaults WHERE organisation_id = ? "
                          "AND project_id = ?",
                          organisation_id, project_id);
      !done) {
    return done.error();
  }
  return connection->changes() > 0;
}

}  // namespace ostrel::service
