/*
 * Stores contracts and the rows that hang off them (schedule lines, contacts, compliance
 * requirements, access policies, claims, variations, timeline events) in SQLite. Methods that take
 * a connection do the SQL and leave the transaction to their caller; their counterparts without
 * one acquire a connection from the pool, and the multi-step writes run them inside
 * in_write_transaction. Money is summed as integer cents, and a contract's total is derived rather
 * than entered: recompute_total rebuilds it from priced lines and approved variations, so it has
 * to run after either changes. A contract shares its id with a row in records, whose JSON body is
 * refreshed from the contracts row after that row is written. Failures travel upwards as Result
 * errors.
 */
#include "storage/contract_store.hpp"

#include <cmath>
#include <cstdio>
#include <set>

#include "core/clock.hpp"
#include "core/random_ids.hpp"
#include "storage/storage.hpp"
#include "storage/storage_internal.hpp"

namespace ostrel::service {

using namespace storage_detail;

namespace {

// The order matters twice: read_contract fetches these forty columns by position, and
// insert_contract binds its forty values in the same sequence. A column added in the middle shifts
// every index and bind after it.
constexpr std::string_view kContractColumns =
    "id, organisation_id, project_id, contract_number, title, description, contract_type_id, "
    "contract_status_id, contracted_organisation_id, classification, currency, "
    "total_contract_value, start_date, execution_date, estimated_completion_date, "
    "actual_completion_date, progress_claim_frequency, claim_starting_number, "
    "payment_terms_days, payment_terms, warranty_period_months, notes, retention_basis, "
    "retention_initial_rate, retention_max_value, retention_variation_basis, "
    "retention_variation_initial_rate, retention_variation_max_value, "
    "retention_release_trigger_min_approval, retention_release_trigger_initial_release_amount, "
    "claim_workflow_template_id, execution_workflow_template_id, variation_workflow_template_id, "
    "is_private, email_notifications_enabled, cross_organisation_access_enabled, "
    "allow_claiming_unapproved_variations, created_by, created_at, modified_at";

// Keeps NULL apart from a stored 0, which a plain column_int read would blur. The value is
// narrowed to int, so these columns are expected to hold small numbers such as days or months.
std::optional<int> optional_int(const sqlite::Statement& row, int column) {
  if (row.column_is_null(column)) {
    return std::nullopt;
  }
  return static_cast<int>(row.column_int(column));
}

// Widens to the 64-bit integer that insert_contract and update bind, leaving an absent value
// absent so that it is stored as NULL.
std::optional<std::int64_t> wide(const std::optional<int>& value) {
  return value ? std::optional<std::int64_t>(*value) : std::nullopt;
}

// Reads the number through its text form. NULL, or text that does not start with a number, gives
// an empty result instead of 0, so callers can tell "no quantity" from "quantity zero".
std::optional<double> optional_real(const sqlite::Statement& row, int column) {
  if (row.column_is_null(column)) {
    return std::nullopt;
  }
  const std::string text = row.column_text(column);
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // strtod leaves end at the start of the text when it could convert nothing; that is the one
  // failure checked here.
  return end == text.c_str() ? std::nullopt : std::optional<double>(value);
}

// For columns where a missing number simply counts as nothing, such as sort_order and the money
// amounts that get summed.
double real(const sqlite::Statement& row, int column) {
  return optional_real(row, column).value_or(0.0);
}

// REAL columns are bound as their shortest exact text; the column's affinity stores a number.
std::optional<std::string> real_text(const std::optional<double>& value) {
  // NaN and infinity are treated like an absent value. Callers that need a number in the column
  // add value_or("0"); the others store NULL.
  if (!value || !std::isfinite(*value)) {
    return std::nullopt;
  }
  // Seventeen significant digits bring the same double back when the text is parsed: 25.25 is
  // written as 25.25, while 0.1 becomes 0.10000000000000001. Forty bytes leave room for sign,
  // point and exponent.
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", *value);
  return std::string(text);
}

// Indexes follow kContractColumns, so the two must change together. The contract total and the
// retention rates and limits stay text here and are not turned into doubles.
ContractRow read_contract(const sqlite::Statement& row) {
  ContractRow c;
  c.id = row.column_text(0);
  c.organisation_id = row.column_text(1);
  c.project_id = row.column_text(2);
  c.contract_number = row.column_text(3);
  c.title = row.column_text(4);
  c.description = row.column_optional_text(5);
  c.contract_type_id = row.column_optional_text(6);
  c.contract_status_id = row.column_optional_text(7);
  c.contracted_organisation_id = row.column_optional_text(8);
  c.classification = row.column_text(9);
  c.currency = row.column_text(10);
  c.total_contract_value = row.column_text(11);
  c.start_date = row.column_optional_text(12);
  c.execution_date = row.column_optional_text(13);
  c.estimated_completion_date = row.column_optional_text(14);
  c.actual_completion_date = row.column_optional_text(15);
  c.progress_claim_frequency = row.column_text(16);
  c.claim_starting_number = optional_int(row, 17);
  c.payment_terms_days = optional_int(row, 18);
  c.payment_terms = row.column_optional_text(19);
  c.warranty_period_months = optional_int(row, 20);
  c.notes = row.column_optional_text(21);
  c.retention_basis = row.column_text(22);
  c.retention_initial_rate = row.column_optional_text(23);
  c.retention_max_value = row.column_optional_text(24);
  c.retention_variation_basis = row.column_optional_text(25);
  c.retention_variation_initial_rate = row.column_optional_text(26);
  c.retention_variation_max_value = row.column_optional_text(27);
  c.retention_release_trigger_min_approval = row.column_optional_text(28);
  c.retention_release_trigger_initial_release_amount = row.column_optional_text(29);
  c.claim_workflow_template_id = row.column_optional_text(30);
  c.execution_workflow_template_id = row.column_optional_text(31);
  c.variation_workflow_template_id = row.column_optional_text(32);
  // Flags are stored as integers, and a value other than 0 reads as true.
  c.is_private = row.column_int(33) != 0;
  c.email_notifications_enabled = row.column_int(34) != 0;
  c.cross_organisation_access_enabled = row.column_int(35) != 0;
  c.allow_claiming_unapproved_variations = row.column_int(36) != 0;
  c.created_by = row.column_optional_text(37);
  c.created_at = row.column_text(38);
  c.modified_at = row.column_text(39);
  return c;
}

// read_item depends on this order by position. insert_item spells out its own column list, so a
// new column has to be added there as well.
constexpr std::string_view kItemColumns =
    "id, contract_id, parent_id, type, item_number, description, level, sort_order, quantity, "
    "rate, unit_of_measure, total_value, budget_code, tax_rate_id";

// A NULL sort_order reads as 0, but quantity, rate and total_value stay empty when NULL, because
// insert_item writes NULL there for lines that carry no price.
ContractScheduleItemRow read_item(const sqlite::Statement& row) {
  ContractScheduleItemRow item;
  item.id = row.column_text(0);
  item.contract_id = row.column_text(1);
  item.parent_id = row.column_optional_text(2);
  item.type = row.column_text(3);
  item.item_number = row.column_text(4);
  item.description = row.column_text(5);
  item.level = static_cast<int>(row.column_int(6));
  item.sort_order = real(row, 7);
  item.quantity = optional_real(row, 8);
  item.rate = optional_real(row, 9);
  item.unit_of_measure = row.column_optional_text(10);
  item.total_value = optional_real(row, 11);
  item.budget_code = row.column_optional_text(12);
  item.tax_rate_id = row.column_optional_text(13);
  return item;
}

// Expects the columns of kPolicyColumns in that order; position 3 is the joined organisation name,
// not a column of the policy table.
PolicyFlags read_policy(const sqlite::Statement& row) {
  PolicyFlags policy;
  policy.id = row.column_text(0);
  policy.contract_id = row.column_text(1);
  policy.organisation_id = row.column_text(2);
  policy.organisation_name = row.column_text(3);
  policy.can_view_financials = row.column_int(4) != 0;
  policy.can_submit_claims = row.column_int(5) != 0;
  policy.can_submit_variations = row.column_int(6) != 0;
  policy.can_manage_attachments = row.column_int(7) != 0;
  policy.created_at = row.column_text(8);
  return policy;
}

// Queries using this list must alias contract_access_policies as p and join organisations as o.
// With a LEFT JOIN, COALESCE gives a policy whose organisation row is absent an empty name instead
// of NULL.
constexpr std::string_view kPolicyColumns =
    "p.id, p.contract_id, p.organisation_id, COALESCE(o.name, ''), p.can_view_financials, "
    "p.can_submit_claims, p.can_submit_variations, p.can_manage_attachments, p.created_at";

// Stores one line under the contract_id argument, whatever item.contract_id says. The line total
// is worked out here from quantity and rate, and the caller's item.total_value is ignored: 2.5 at
// 10.10 gives 2525 cents, stored as 25.25.
Result<void> insert_item(sqlite::Connection& connection, const std::string& contract_id,
                         const ContractScheduleItemRow& item) {
  // Lines of another type carry no price: their quantity, rate and total are written as NULL even
  // if the caller filled them in, which matches recompute_total counting just the 'item' type.
  const bool priced = item.type == "item";
  const std::optional<double> total =
      priced ? std::optional<double>(
                   static_cast<double>(line_total_cents(item.quantity, item.rate)) / 100.0)
             : std::nullopt;
  // The optional texts bind as NULL when empty, while sort_order falls back to "0" so that a
  // non-finite position still stores a number.
  return execute(connection,
                 "INSERT INTO contract_schedule_items (id, contract_id, parent_id, type, "
                 "item_number, description, level, sort_order, quantity, rate, unit_of_measure, "
                 "total_value, budget_code, tax_rate_id) "
                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                 item.id.empty() ? random_id() : item.id, contract_id, item.parent_id, item.type,
                 item.item_number, item.description, item.level,
                 real_text(item.sort_order).value_or("0"),
                 priced ? real_text(item.quantity) : std::nullopt,
                 priced ? real_text(item.rate) : std::nullopt, item.unit_of_measure,
                 real_text(total), item.budget_code, item.tax_rate_id);
}

// Line ids are kept as the client made them (its editor links lines by them); an id that is
// missing, repeated, or already used by another contract's line gets a fresh one, and the lines
// under it follow.
Result<std::vector<ContractScheduleItemRow>> with_own_ids(
    sqlite::Connection& connection, const std::string& contract_id,
    const std::vector<ContractScheduleItemRow>& items) {
  // Works on a copy so the caller's list keeps its original ids; the result has the same lines in
  // the same order.
  std::vector<ContractScheduleItemRow> lines = items;
  // Maps a client id to the fresh id that replaced it, so that parent links can be rewritten in
  // the second pass.
  std::map<std::string, std::string> renamed;
  std::set<std::string> used;
  for (ContractScheduleItemRow& line : lines) {
    // A repeated id within the list is caught in memory, which also spares the database lookup
    // below.
    bool fresh = line.id.empty() || used.contains(line.id);
    if (!fresh) {
      // Rows of this same contract do not count as a clash, so a saved line can keep its id from
      // one save to the next.
      auto elsewhere = query_one<std::int64_t>(
          connection, "SELECT 1 FROM contract_schedule_items WHERE id = ? AND contract_id <> ?",
          [](const sqlite::Statement& row) { return row.column_int(0); }, line.id, contract_id);
      if (!elsewhere) {
        return elsewhere.error();
      }
      fresh = elsewhere->has_value();
    }
    if (fresh) {
      std::string id = random_id();
      // The first replacement wins. If an id owned by another contract appears twice here, both
      // lines get fresh ids, and children naming the old id follow the first of them. An empty id
      // has nothing pointing at it to record.
      if (!line.id.empty() && !renamed.contains(line.id)) {
        renamed.emplace(line.id, id);
      }
      line.id = std::move(id);
    }
    used.insert(line.id);
  }
  // Parents are fixed in a separate pass because a child may come before its parent in the list,
  // when the replacement id is not yet known. A parent_id with no entry in the map stays as it
  // was.
  for (ContractScheduleItemRow& line : lines) {
    if (line.parent_id) {
      if (const auto found = renamed.find(*line.parent_id); found != renamed.end()) {
        line.parent_id = found->second;
      }
    }
  }
  return lines;
}

// The contract's record body carries what references show of it.
Result<void> sync_record_body(sqlite::Connection& connection, const std::string& contract_id) {
  // Rebuilds the JSON from the contracts row itself, so it must run after that row is inserted or
  // updated, or the record would show stale values. The status is stored by name, and becomes a
  // JSON null when the contract has none. Without a contracts row the EXISTS test makes this a
  // no-op, which keeps the subquery from setting body to NULL.
  return execute(
      connection,
      "UPDATE records SET body = (SELECT json_object('contractNumber', c.contract_number, "
      "'title', c.title, 'status', (SELECT s.name FROM commercial_settings s "
      "WHERE s.id = c.contract_status_id)) FROM contracts c WHERE c.id = records.id), "
      "modified_at = ? WHERE id = ? AND EXISTS (SELECT 1 FROM contracts c "
      "WHERE c.id = records.id)",
      now_iso(), contract_id);
}

// Draws the next number for a project and prefix and formats it, for example CON-007. It advances
// the counter on the caller's connection, so within create() the counter and the contract belong
// to the same transaction.
Result<std::string> take_contract_number(sqlite::Connection& connection,
                                         const std::string& project_id, const std::string& prefix) {
  // The "contract:" part gives contract numbers a counter of their own: prefix CON counts under
  // "contract:CON", separate from a row keyed plain "CON". It does not appear in the finished
  // number.
  const std::string key = "contract:" + prefix;
  // A renamed contract may hold a number the sequence has not handed out yet: skip past it.
  for (int attempt = 0; attempt < 10000; ++attempt) {
    // One upsert both creates and advances the counter. The first call inserts 2 and returns 2 - 1
    // = 1; with 8 stored, the next call stores 9 and returns 8. Doing it in one statement leaves
    // no gap between reading and advancing.
    auto number = query_one<std::int64_t>(
        connection,
        "INSERT INTO sequences (project_id, prefix, next_number) VALUES (?, ?, 2) "
        "ON CONFLICT (project_id, prefix) DO UPDATE SET next_number = next_number + 1 "
        "RETURNING next_number - 1",
        [](const sqlite::Statement& row) { return row.column_int(0); }, project_id, key);
    if (!number) {
      return number.error();
    }
    // The outer Result reports a failed query, the inner optional a query that gave no row; both
    // are handled before the number is read.
    if (!*number) {
      return make_error("the contract sequence returned no number");
    }
    char digits[32];
    // Pads to at least three digits without cutting longer numbers: 7 becomes 007 and 1000 stays
    // 1000.
    std::snprintf(digits, sizeof digits, "%03lld", static_cast<long long>(**number));
    std::string candidate = prefix + "-" + digits;
    // Ignores case, as the check in update does, so an existing "con-007" makes CON-007
    // unavailable and the loop moves on to the next number.
    auto taken = query_one<std::int64_t>(
        connection,
        "SELECT 1 FROM contracts WHERE project_id = ? AND contract_number = ? COLLATE NOCASE",
        [](const sqlite::Statement& row) { return row.column_int(0); }, project_id, candidate);
    if (!taken) {
      return taken.error();
    }
    if (!*taken) {
      return candidate;
    }
  }
  // Reached after ten thousand drawn numbers were all in use; the bound keeps the loop from
  // running on without end.
  return make_error("no free contract number for " + prefix);
}

}  // namespace

// Rounds to the nearest cent with halves going away from zero: 0.125 becomes 13 and -0.125 becomes
// -13. NaN and infinity count as 0, since they have no integer value to round to.
std::int64_t to_cents(double amount) {
  if (!std::isfinite(amount)) {
    return 0;
  }
  return static_cast<std::int64_t>(std::llround(amount * 100.0));
}

// Multiplies first and rounds once, at the end: 3 at 0.125 is 0.375, so 38 cents, whereas rounding
// the rate first would give 39. A missing quantity or rate makes the line worth 0. insert_item,
// recompute_total and figures share this function, which keeps their line amounts in agreement.
std::int64_t line_total_cents(const std::optional<double>& quantity,
                              const std::optional<double>& rate) {
  if (!quantity || !rate || *quantity == 0 || *rate == 0) {
    return 0;
  }
  return to_cents(*quantity * *rate);
}

// Writes cents as a plain decimal with two places, for example 123456 as 1234.56 and -5 as -0.05.
// The sign is printed separately because -5 / 100 is 0 and would lose it.
std::string cents_text(std::int64_t cents) {
  const bool negative = cents < 0;
  // Adding 1 before negating and again afterwards avoids overflow for the smallest 64-bit value,
  // whose positive counterpart does not fit in a signed integer.
  const std::uint64_t magnitude =
      negative ? static_cast<std::uint64_t>(-(cents + 1)) + 1 : static_cast<std::uint64_t>(cents);
  char text[48];
  std::snprintf(text, sizeof text, "%s%llu.%02llu", negative ? "-" : "",
                static_cast<unsigned long long>(magnitude / 100),
                static_cast<unsigned long long>(magnitude % 100));
  return text;
}

ContractStore::ContractStore(Storage& storage) : pool_(storage.connection_pool()) {}

// The project is part of the condition, so the id of a contract in another project gives an empty
// result, the same as an unknown id, and not an error.
Result<std::optional<ContractRow>> ContractStore::find(const std::string& project_id,
                                                       const std::string& contract_id) {
  auto connection = pool_.acquire();
  return query_one<ContractRow>(
      *connection,
      "SELECT " + std::string(kContractColumns) + " FROM contracts WHERE id = ? AND project_id = ?",
      read_contract, contract_id, project_id);
}

// Numbers are compared as text without regard to case. The padding from take_contract_number puts
// CON-009 before CON-010, and the id settles ties so the order is stable.
Result<std::vector<ContractRow>> ContractStore::list(const std::string& project_id) {
  auto connection = pool_.acquire();
  return query_all<ContractRow>(*connection,
                                "SELECT " + std::string(kContractColumns) +
                                    " FROM contracts WHERE project_id = ? "
                                    "ORDER BY contract_number COLLATE NOCASE, id",
                                read_contract, project_id);
}

// Passes on just the organisation from member_side. An empty value therefore covers three cases: a
// member of the project's own organisation, a membership with no organisation, and no membership.
Result<std::optional<std::string>> ContractStore::member_organisation(const std::string& project_id,
                                                                      const std::string& user_id) {
  auto side = member_side(project_id, user_id);
  if (!side) {
    return side.error();
  }
  return side->organisation_id;
}

// Tells which side of the project a member is on. In a project owned by organisation A, a member
// from A or with no organisation gets an empty organisation_id, and a member from B gets B. The
// second value is true for a template of kind 'administrator' with scope 'project'.
Result<ContractMemberSide> ContractStore::member_side(const std::string& project_id,
                                                      const std::string& user_id) {
  auto connection = pool_.acquire();
  // Members without a template survive the LEFT JOIN with NULL kind and scope; the comparison is
  // then NULL, and COALESCE turns it into 0, meaning not an administrator.
  auto found = query_one<ContractMemberSide>(
      *connection,
      "SELECT CASE WHEN m.organisation_id IS NULL OR m.organisation_id = p.organisation_id "
      "THEN NULL ELSE m.organisation_id END, "
      "COALESCE(t.kind = 'administrator' AND t.scope = 'project', 0) "
      "FROM project_members m JOIN projects p ON p.id = m.project_id "
      "LEFT JOIN permission_templates t ON t.id = m.template_id "
      "WHERE m.project_id = ? AND m.user_id = ?",
      [](const sqlite::Statement& row) {
        return ContractMemberSide{row.column_optional_text(0), row.column_int(1) != 0};
      },
      project_id, user_id);
  if (!found) {
    return found.error();
  }
  // A user with no membership row gets a default-constructed side instead of an error.
  return found->value_or(ContractMemberSide{});
}

// The query selects a constant 1, so the presence of a row is the whole answer and its value is
// not used.
Result<bool> ContractStore::is_contact(const std::string& contract_id, const std::string& user_id) {
  auto connection = pool_.acquire();
  auto found = query_one<std::int64_t>(
      *connection, "SELECT 1 FROM contract_contacts WHERE contract_id = ? AND user_id = ?",
      [](const sqlite::Statement& row) { return row.column_int(0); }, contract_id, user_id);
  if (!found) {
    return found.error();
  }
  return found->has_value();
}

// Answers the is_contact question for a whole project in one query, which spares a lookup per
// contract. The join supplies the project, since the condition on it is checked against the
// contracts table.
Result<std::vector<std::string>> ContractStore::contracts_with_contact(
    const std::string& project_id, const std::string& user_id) {
  auto connection = pool_.acquire();
  return query_all<std::string>(
      *connection,
      "SELECT k.contract_id FROM contract_contacts k JOIN contracts c ON c.id = k.contract_id "
      "WHERE c.project_id = ? AND k.user_id = ?",
      [](const sqlite::Statement& row) { return row.column_text(0); }, project_id, user_id);
}

// Finds at most one row, because the upsert in insert_policy relies on (contract_id,
// organisation_id) being unique. An empty result means the organisation has no policy on this
// contract.
Result<std::optional<PolicyFlags>> ContractStore::policy_for(const std::string& contract_id,
                                                             const std::string& organisation_id) {
  auto connection = pool_.acquire();
  return query_one<PolicyFlags>(
      *connection,
      "SELECT " + std::string(kPolicyColumns) +
          " FROM contract_access_policies p LEFT JOIN organisations o ON o.id = p.organisation_id "
          "WHERE p.contract_id = ? AND p.organisation_id = ?",
      read_policy, contract_id, organisation_id);
}

// Loads one organisation's policies across a project, keyed by contract id. Contracts without a
// policy for it are absent from the map, so look up with find and not with operator[], which would
// add a default entry.
Result<std::map<std::string, PolicyFlags>> ContractStore::policies_of(
    const std::string& project_id, const std::string& organisation_id) {
  auto connection = pool_.acquire();
  auto rows = query_all<PolicyFlags>(
      *connection,
      "SELECT " + std::string(kPolicyColumns) +
          " FROM contract_access_policies p JOIN contracts c ON c.id = p.contract_id "
          "LEFT JOIN organisations o ON o.id = p.organisation_id "
          "WHERE c.project_id = ? AND p.organisation_id = ?",
      read_policy, project_id, organisation_id);
  if (!rows) {
    return rows.error();
  }
  std::map<std::string, PolicyFlags> by_contract;
  for (PolicyFlags& policy : *rows) {
    // The key is copied out first so that it does not depend on a policy that is being moved from
    // in the same call.
    std::string key = policy.contract_id;
    by_contract.emplace(std::move(key), std::move(policy));
  }
  return by_contract;
}

// Sorts by organisation name, with the policy id as tie-breaker. The sort uses the raw joined
// name, so a policy without an organisation row has a NULL there and comes first.
Result<std::vector<PolicyFlags>> ContractStore::list_policies(const std::string& contract_id) {
  auto connection = pool_.acquire();
  return query_all<PolicyFlags>(
      *connection,
      "SELECT " + std::string(kPolicyColumns) +
          " FROM contract_access_policies p LEFT JOIN organisations o ON o.id = p.organisation_id "
          "WHERE p.contract_id = ? ORDER BY o.name COLLATE NOCASE, p.id",
      read_policy, contract_id);
}

// Inserts a policy or, when the organisation already has one on this contract, overwrites its four
// flags. In the second case the stored id and created_at stay as they were, and the id bound here
// is dropped. The created_at in the argument is not used; a new row is stamped with the current
// time.
Result<void> ContractStore::insert_policy(sqlite::Connection& connection,
                                          const PolicyFlags& policy) {
  return execute(connection,
                 "INSERT INTO contract_access_policies (id, contract_id, organisation_id, "
                 "can_view_financials, can_submit_claims, can_submit_variations, "
                 "can_manage_attachments, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?) "
                 "ON CONFLICT (contract_id, organisation_id) DO UPDATE SET "
                 "can_view_financials = excluded.can_view_financials, "
                 "can_submit_claims = excluded.can_submit_claims, "
                 "can_submit_variations = excluded.can_submit_variations, "
                 "can_manage_attachments = excluded.can_manage_attachments",
                 policy.id.empty() ? random_id() : policy.id, policy.contract_id,
                 policy.organisation_id, policy.can_view_financials, policy.can_submit_claims,
                 policy.can_submit_variations, policy.can_manage_attachments, now_iso());
}

// A single upsert is atomic by itself in SQLite, so no explicit transaction is opened.
Result<void> ContractStore::put_policy(const PolicyFlags& policy) {
  auto connection = pool_.acquire();
  return insert_policy(*connection, policy);
}

// Adds a claim and returns its new id. INSERT ... SELECT copies project_id from the contract row,
// so the claim cannot name a different project from its contract. The contract total is left
// alone, as it does not depend on claims.
Result<std::string> ContractStore::insert_claim(sqlite::Connection& connection,
                                                const ClaimSeed& claim) {
  const std::string id = random_id();
  const std::string now = now_iso();
  auto done = execute(
      connection,
      "INSERT INTO progress_claims (id, contract_id, project_id, claim_number, "
      "status, total_this_claim, retention_held, due_date, created_at, "
      "modified_at) SELECT ?, id, project_id, ?, ?, ?, ?, ?, ?, ? FROM contracts "
      "WHERE id = ?",
      id, claim.claim_number, claim.status, real_text(claim.total_this_claim).value_or("0"),
      real_text(claim.retention_held).value_or("0"), claim.due_date, now, now, claim.contract_id);
  if (!done) {
    return done.error();
  }
  // An unknown contract makes the SELECT yield no rows, which SQL treats as success. changes()
  // reports on the latest write, so it has to be read before another one runs on this connection.
  if (connection.changes() == 0) {
    return make_error("no contract " + claim.contract_id + " for a claim");
  }
  return id;
}

// Follows the same pattern as insert_claim, taking project_id from the contract, but also
// refreshes the contract total. It makes two writes, so the caller should hold a transaction
// around it.
Result<std::string> ContractStore::insert_variation(sqlite::Connection& connection,
                                                    const VariationSeed& variation) {
  const std::string id = random_id();
  const std::string now = now_iso();
  auto done = execute(connection,
                      "INSERT INTO variations (id, contract_id, project_id, variation_number, "
                      "title, variation_value, status, created_at, modified_at) "
                      "SELECT ?, id, project_id, ?, ?, ?, ?, ?, ? FROM contracts WHERE id = ?",
                      id, variation.variation_number, variation.title,
                      real_text(variation.variation_value).value_or("0"), variation.status, now,
                      now, variation.contract_id);
  if (!done) {
    return done.error();
  }
  if (connection.changes() == 0) {
    return make_error("no contract " + variation.contract_id + " for a variation");
  }
  // Runs whatever the status is; recompute_total itself picks out the approved variations, so a
  // draft leaves the sum unchanged.
  if (auto total = recompute_total(connection, variation.contract_id); !total) {
    return total.error();
  }
  return id;
}

// Builds a complete contract from a seed that refers to its settings by prefix or name. It
// resolves those to ids, lets insert_contract create the contract, then adds policies, claims and
// variations, which need the new contract id. It opens no transaction, so keeping the many writes
// together is up to the caller.
Result<ContractRow> ContractStore::insert_seed(sqlite::Connection& connection,
                                               const ContractSeed& seed) {
  NewContract contract = seed.contract;
  ContractRow& row = contract.row;
  const auto text = [](const sqlite::Statement& found) { return found.column_text(0); };
  // Looks at organisation-wide settings alone (project_id IS NULL), so a project's own setting
  // with the same prefix is not picked up.
  auto type = query_one<std::string>(
      connection,
      "SELECT id FROM commercial_settings WHERE organisation_id = ? AND project_id IS NULL "
      "AND kind = 'contract_type' AND prefix = ?",
      text, row.organisation_id, seed.type_prefix);
  auto status = query_one<std::string>(
      connection,
      "SELECT id FROM commercial_settings WHERE organisation_id = ? AND project_id IS NULL "
      "AND kind = 'contract_status' AND name = ?",
      text, row.organisation_id, seed.status_name);
  if (!type) {
    return type.error();
  }
  if (!status) {
    return status.error();
  }
  // The lookups may succeed without finding a row. The id is then empty and the contract is stored
  // with no type or status, instead of the seed failing.
  row.contract_type_id = *type;
  row.contract_status_id = *status;
  contract.number_prefix = seed.type_prefix.empty() ? "CON" : seed.type_prefix;
  for (const std::string& name : seed.compliance_names) {
    auto found = query_one<std::string>(
        connection,
        "SELECT id FROM commercial_settings WHERE organisation_id = ? AND project_id IS NULL "
        "AND kind = 'compliance_type' AND name = ?",
        text, row.organisation_id, name);
    if (!found) {
      return found.error();
    }
    // Names that match no compliance setting are skipped without an error.
    if (*found) {
      contract.compliance_type_ids.push_back(**found);
    }
  }
  // Contacts are looked up in the contracted organisation, not the owning one; users who are not
  // members there are left out.
  for (const std::string& user_id : seed.contact_user_ids) {
    auto membership = query_one<std::string>(
        connection, "SELECT id FROM organisation_members WHERE organisation_id = ? AND user_id = ?",
        text, row.contracted_organisation_id.value_or(std::string()), user_id);
    if (!membership) {
      return membership.error();
    }
    if (*membership) {
      contract.contacts.push_back({**membership, user_id});
    }
  }
  auto created = insert_contract(connection, contract);
  if (!created) {
    return created;
  }
  // The loop takes copies because the seed is const and the contract id exists only from this
  // point on. The claim and variation loops do the same.
  for (PolicyFlags policy : seed.policies) {
    policy.contract_id = created->id;
    if (auto done = insert_policy(connection, policy); !done) {
      return done.error();
    }
  }
  for (ClaimSeed claim : seed.claims) {
    claim.contract_id = created->id;
    if (auto done = insert_claim(connection, claim); !done) {
      return done.error();
    }
  }
  for (VariationSeed variation : seed.variations) {
    variation.contract_id = created->id;
    if (auto done = insert_variation(connection, variation); !done) {
      return done.error();
    }
  }
  // The total that insert_contract returned predates the variations, so it is worked out again and
  // put into the row handed back.
  auto total = recompute_total(connection, created->id);
  if (!total) {
    return total.error();
  }
  created->total_contract_value = *total;
  return created;
}

Result<std::string> ContractStore::add_claim(const ClaimSeed& claim) {
  auto connection = pool_.acquire();
  return in_write_transaction<std::string>(*connection,
                                           [&] { return insert_claim(*connection, claim); });
}

// The transaction ties the new variation to the updated contract total; apart, a failure between
// the two writes could leave a total that misses an approved variation.
Result<std::string> ContractStore::add_variation(const VariationSeed& variation) {
  auto connection = pool_.acquire();
  return in_write_transaction<std::string>(
      *connection, [&] { return insert_variation(*connection, variation); });
}

// Stores the event in the activity table with the contract id as record_id and the payload as JSON
// text, which timeline parses back. The event type should start with "contract.", since timeline
// filters on that.
Result<void> ContractStore::insert_event(sqlite::Connection& connection,
                                         const ContractEvent& event) {
  ActivityEntry entry;
  entry.record_id = event.contract_id;
  entry.type = event.event_type;
  entry.content = event.payload.dump();
  entry.user_id = event.user_id;
  entry.user_name = event.user_name;
  auto written = insert_activity(connection, entry);
  if (!written) {
    return written.error();
  }
  return {};
}

Result<void> ContractStore::add_event(const ContractEvent& event) {
  auto connection = pool_.acquire();
  return insert_event(*connection, event);
}

// Returns the contract's events, newest first; rowid orders those sharing a timestamp by latest
// insertion. The name comes from the activity row while the email is looked up in users, so an
// event whose user row is absent still appears, with an empty email.
Result<std::vector<ContractTimelineEntry>> ContractStore::timeline(const std::string& contract_id) {
  auto connection = pool_.acquire();
  return query_all<ContractTimelineEntry>(
      *connection,
      "SELECT a.id, a.type, a.content, a.timestamp, a.user_name, COALESCE(u.email, '') "
      "FROM activity a LEFT JOIN users u ON u.id = a.user_id "
      "WHERE a.record_id = ? AND a.type LIKE 'contract.%' "
      "ORDER BY a.timestamp DESC, a.rowid DESC",
      [](const sqlite::Statement& row) {
        ContractTimelineEntry entry;
        entry.id = row.column_text(0);
        entry.event_type = row.column_text(1);
        const auto content = row.column_optional_text(2);
        // NULL content becomes a JSON null and is not handed to the parser.
        entry.payload = content ? parse_json_column(*content) : nlohmann::json();
        entry.created_at = row.column_text(3);
        entry.user_name = row.column_text(4);
        entry.user_email = row.column_text(5);
        return entry;
      },
      contract_id);
}

// Rebuilds the total from scratch, stores it and returns the same text. Lines of 2 at 50.00 and 1
// at 19.99 with an approved variation of -20.00 give 10000 + 1999 - 2000 = 9999 cents, so "99.99".
// With nothing to add the result is "0.00". modified_at is not touched here, so callers that count
// this as an edit must stamp it themselves.
Result<std::string> ContractStore::recompute_total(sqlite::Connection& connection,
                                                   const std::string& contract_id) {
  // Works from quantity and rate, not from the stored total_value, and rounds line by line exactly
  // as insert_item does.
  auto lines = query_all<std::int64_t>(
      connection,
      "SELECT quantity, rate FROM contract_schedule_items WHERE contract_id = ? AND type = 'item'",
      [](const sqlite::Statement& row) {
        return line_total_cents(optional_real(row, 0), optional_real(row, 1));
      },
      contract_id);
  if (!lines) {
    return lines.error();
  }
  auto variations = query_all<std::int64_t>(
      connection,
      "SELECT variation_value FROM variations WHERE contract_id = ? AND status = 'approved'",
      [](const sqlite::Statement& row) { return to_cents(real(row, 0)); }, contract_id);
  if (!variations) {
    return variations.error();
  }
  // Adding whole cents avoids the drift that repeated addition of doubles such as 0.1 would bring.
  std::int64_t cents = 0;
  for (const std::int64_t line : *lines) {
    cents += line;
  }
  for (const std::int64_t variation : *variations) {
    cents += variation;
  }
  std::string total = cents_text(cents);
  if (auto done = execute(connection, "UPDATE contracts SET total_contract_value = ? WHERE id = ?",
                          total, contract_id);
      !done) {
    return done.error();
  }
  return total;
}

// Holds one write transaction over the reads and the update, so a line or variation cannot change
// between summing and storing.
Result<std::string> ContractStore::recompute_total(const std::string& contract_id) {
  auto connection = pool_.acquire();
  return in_write_transaction<std::string>(
      *connection, [&] { return recompute_total(*connection, contract_id); });
}

// Writes a new contract with everything that belongs to it and returns the row as stored. The
// order is deliberate: the number first, then the records and contracts rows, then the lines and
// other dependants, the total once the lines exist, and the event last. As with the other
// connection-taking methods, the caller provides the transaction.
Result<ContractRow> ContractStore::insert_contract(sqlite::Connection& connection,
                                                   const NewContract& contract) {
  ContractRow row = contract.row;
  // An id supplied by the caller is kept; otherwise one is generated here, before the records and
  // contracts rows that must share it.
  if (row.id.empty()) {
    row.id = random_id();
  }
  const std::string now = now_iso();
  row.created_at = now;
  row.modified_at = now;
  // The number is drawn from the sequence, and a contract_number set by the caller is replaced. An
  // empty prefix falls back to CON.
  auto number = take_contract_number(
      connection, row.project_id, contract.number_prefix.empty() ? "CON" : contract.number_prefix);
  if (!number) {
    return number.error();
  }
  row.contract_number = *number;
  // The body starts as an empty object because sync_record_body can fill it only once the
  // contracts row exists.
  if (auto done =
          execute(connection,
                  "INSERT INTO records (kind, id, organisation_id, project_id, parent_id, "
                  "body, created_at, modified_at) VALUES (?, ?, ?, ?, NULL, '{}', ?, ?)",
                  kContractRecordKind, row.id, row.organisation_id, row.project_id, now, now);
      !done) {
    return done.error();
  }
  // The binds follow kContractColumns one for one. The total goes in as 0.00 and is replaced by
  // recompute_total below, so a value given by the caller is not stored.
  auto inserted = execute(
      connection,
      "INSERT INTO contracts (" + std::string(kContractColumns) +
          ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
          "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      row.id, row.organisation_id, row.project_id, row.contract_number, row.title, row.description,
      row.contract_type_id, row.contract_status_id, row.contracted_organisation_id,
      row.classification, row.currency, std::string("0.00"), row.start_date, row.execution_date,
      row.estimated_completion_date, row.actual_completion_date, row.progress_claim_frequency,
      wide(row.claim_starting_number), wide(row.payment_terms_days), row.payment_terms,
      wide(row.warranty_period_months), row.notes, row.retention_basis, row.retention_initial_rate,
      row.retention_max_value, row.retention_variation_basis, row.retention_variation_initial_rate,
      row.retention_variation_max_value, row.retention_release_trigger_min_approval,
      row.retention_release_trigger_initial_release_amount, row.claim_workflow_template_id,
      row.execution_workflow_template_id, row.variation_workflow_template_id, row.is_private,
      row.email_notifications_enabled, row.cross_organisation_access_enabled,
      row.allow_claiming_unapproved_variations, row.created_by, now, now);
  if (!inserted) {
    return inserted.error();
  }
  // Settles ids and parent links for the whole list before the first insert, since a line may
  // refer to a parent that comes later.
  auto lines = with_own_ids(connection, row.id, contract.items);
  if (!lines) {
    return lines.error();
  }
  for (const ContractScheduleItemRow& item : *lines) {
    if (auto done = insert_item(connection, row.id, item); !done) {
      return done.error();
    }
  }
  if (auto synced = sync_record_body(connection, row.id); !synced) {
    return synced.error();
  }
  // A user listed twice gives one contact: the conflict on contract and user leaves the first row
  // in place. Compliance types below are handled the same way.
  for (const NewContract::Contact& contact : contract.contacts) {
    if (auto done =
            execute(connection,
                    "INSERT INTO contract_contacts (id, contract_id, "
                    "organisation_member_id, user_id, created_at) VALUES (?, ?, ?, ?, ?) "
                    "ON CONFLICT (contract_id, user_id) DO NOTHING",
                    random_id(), row.id, contact.organisation_member_id, contact.user_id, now);
        !done) {
      return done.error();
    }
  }
  for (const std::string& type_id : contract.compliance_type_ids) {
    if (auto done = execute(connection,
                            "INSERT INTO contract_compliance_requirements (id, contract_id, "
                            "compliance_type_id, created_at) VALUES (?, ?, ?, ?) "
                            "ON CONFLICT (contract_id, compliance_type_id) DO NOTHING",
                            random_id(), row.id, type_id, now);
        !done) {
      return done.error();
    }
  }
  auto total = recompute_total(connection, row.id);
  if (!total) {
    return total.error();
  }
  row.total_contract_value = *total;
  // The event is copied so that the contract id, which may have been generated above, can be
  // filled in.
  ContractEvent event = contract.event;
  event.contract_id = row.id;
  if (auto done = insert_event(connection, event); !done) {
    return done.error();
  }
  return row;
}

// Runs the whole of insert_contract in one transaction, including the advance of the number
// sequence.
Result<ContractRow> ContractStore::create(const NewContract& contract) {
  auto connection = pool_.acquire();
  return in_write_transaction<ContractRow>(*connection,
                                           [&] { return insert_contract(*connection, contract); });
}

// Saves the editable fields and logs the event, reporting number_taken or missing as ordinary
// outcomes, not errors. total_contract_value, organisation_id and the creation fields in row are
// not written; the total belongs to recompute_total.
Result<ContractWrite> ContractStore::update(const ContractRow& row, const ContractEvent& event) {
  auto connection = pool_.acquire();
  return in_write_transaction<ContractWrite>(*connection, [&]() -> Result<ContractWrite> {
    // Excluding the contract's own id lets it keep its number or change just the letter case. This
    // check comes first, so a taken number is reported even when the contract itself does not
    // exist.
    auto taken = query_one<std::int64_t>(
        *connection,
        "SELECT 1 FROM contracts WHERE project_id = ? AND id <> ? "
        "AND contract_number = ? COLLATE NOCASE",
        [](const sqlite::Statement& found) { return found.column_int(0); }, row.project_id, row.id,
        row.contract_number);
    if (!taken) {
      return taken.error();
    }
    if (*taken) {
      return ContractWrite::number_taken;
    }
    auto done = execute(
        *connection,
        "UPDATE contracts SET contract_number = ?, title = ?, description = ?, "
        "contract_type_id = ?, contract_status_id = ?, contracted_organisation_id = ?, "
        "classification = ?, currency = ?, start_date = ?, execution_date = ?, "
        "estimated_completion_date = ?, actual_completion_date = ?, progress_claim_frequency = ?, "
        "claim_starting_number = ?, payment_terms_days = ?, payment_terms = ?, "
        "warranty_period_months = ?, notes = ?, retention_basis = ?, retention_initial_rate = ?, "
        "retention_max_value = ?, retention_variation_basis = ?, "
        "retention_variation_initial_rate = ?, retention_variation_max_value = ?, "
        "retention_release_trigger_min_approval = ?, "
        "retention_release_trigger_initial_release_amount = ?, claim_workflow_template_id = ?, "
        "execution_workflow_template_id = ?, variation_workflow_template_id = ?, is_private = ?, "
        "email_notifications_enabled = ?, cross_organisation_access_enabled = ?, "
        "allow_claiming_unapproved_variations = ?, modified_at = ? "
        "WHERE id = ? AND project_id = ?",
        row.contract_number, row.title, row.description, row.contract_type_id,
        row.contract_status_id, row.contracted_organisation_id, row.classification, row.currency,
        row.start_date, row.execution_date, row.estimated_completion_date,
        row.actual_completion_date, row.progress_claim_frequency, wide(row.claim_starting_number),
        wide(row.payment_terms_days), row.payment_terms, wide(row.warranty_period_months),
        row.notes, row.retention_basis, row.retention_initial_rate, row.retention_max_value,
        row.retention_variation_basis, row.retention_variation_initial_rate,
        row.retention_variation_max_value, row.retention_release_trigger_min_approval,
        row.retention_release_trigger_initial_release_amount, row.claim_workflow_template_id,
        row.execution_workflow_template_id, row.variation_workflow_template_id, row.is_private,
        row.email_notifications_enabled, row.cross_organisation_access_enabled,
        row.allow_claiming_unapproved_variations, now_iso(), row.id, row.project_id);
    if (!done) {
      return done.error();
    }
    // SQLite counts matched rows even if the values are the same, so 0 means that no contract has
    // this id in this project, not that nothing was edited.
    if (connection->changes() == 0) {
      return ContractWrite::missing;
    }
    // Must follow the UPDATE, because the record body is built from what the contracts row now
    // holds.
    if (auto synced = sync_record_body(*connection, row.id); !synced) {
      return synced.error();
    }
    ContractEvent written = event;
    written.contract_id = row.id;
    if (auto logged = insert_event(*connection, written); !logged) {
      return logged.error();
    }
    return ContractWrite::done;
  });
}

// Lines come back level by level, ordered by sort_order within a level and by insertion on ties.
// This is not a walk of the tree, so the reader nests the lines through parent_id.
Result<std::vector<ContractScheduleItemRow>> ContractStore::list_items(
    const std::string& contract_id) {
  auto connection = pool_.acquire();
  return query_all<ContractScheduleItemRow>(
      *connection,
      "SELECT " + std::string(kItemColumns) +
          " FROM contract_schedule_items WHERE contract_id = ? ORDER BY level, sort_order, rowid",
      read_item, contract_id);
}

// Swaps the full set of lines for the given one, so a line left out of items is removed. An empty
// list clears the schedule and leaves approved variations as the whole total. The event is taken
// by value because the new total is added to its payload.
Result<ScheduleSave> ContractStore::replace_items(const std::string& contract_id,
                                                  const std::vector<ContractScheduleItemRow>& items,
                                                  ContractEvent event) {
  auto connection = pool_.acquire();
  return in_write_transaction<ScheduleSave>(*connection, [&]() -> Result<ScheduleSave> {
    // Deleting first lets incoming lines reuse the ids they had before this save.
    if (auto done = execute(
            *connection, "DELETE FROM contract_schedule_items WHERE contract_id = ?", contract_id);
        !done) {
      return done.error();
    }
    auto lines = with_own_ids(*connection, contract_id, items);
    if (!lines) {
      return lines.error();
    }
    for (const ContractScheduleItemRow& item : *lines) {
      if (auto done = insert_item(*connection, contract_id, item); !done) {
        return done.error();
      }
    }
    auto total = recompute_total(*connection, contract_id);
    if (!total) {
      return total.error();
    }
    // recompute_total changes the total without touching modified_at, so the edit is stamped here.
    if (auto done = execute(*connection, "UPDATE contracts SET modified_at = ? WHERE id = ?",
                            now_iso(), contract_id);
        !done) {
      return done.error();
    }
    event.contract_id = contract_id;
    // The payload must be a JSON object or null; null turns into an object on this assignment,
    // while another JSON type would make it throw.
    event.payload["totalContractValue"] = *total;
    if (auto logged = insert_event(*connection, event); !logged) {
      return logged.error();
    }
    return ScheduleSave{ContractWrite::done, *total};
  });
}

Result<std::vector<std::string>> ContractStore::claimed_item_ids(
    const std::string& /*contract_id*/) {
  // Progress claims do not carry lines yet, so no line has been claimed.
  return std::vector<std::string>();
}

// The inner join takes names and email from users, so a contact whose user row is absent is left
// out of the list.
Result<std::vector<ContractContactRow>> ContractStore::list_contacts(
    const std::string& contract_id) {
  auto connection = pool_.acquire();
  return query_all<ContractContactRow>(
      *connection,
      "SELECT k.id, k.contract_id, k.organisation_member_id, k.user_id, u.first_name, "
      "u.last_name, u.email, k.created_at FROM contract_contacts k "
      "JOIN users u ON u.id = k.user_id WHERE k.contract_id = ? "
      "ORDER BY u.first_name COLLATE NOCASE, u.last_name COLLATE NOCASE, k.id",
      [](const sqlite::Statement& row) {
        return ContractContactRow{row.column_text(0), row.column_text(1), row.column_text(2),
                                  row.column_text(3), row.column_text(4), row.column_text(5),
                                  row.column_text(6), row.column_text(7)};
      },
      contract_id);
}

// insert_contract gives the requirements of a contract one shared timestamp, so rowid is what
// keeps them in the order they were added.
Result<std::vector<ComplianceRequirementRow>> ContractStore::list_compliance(
    const std::string& contract_id) {
  auto connection = pool_.acquire();
  return query_all<ComplianceRequirementRow>(
      *connection,
      "SELECT id, contract_id, compliance_type_id, created_at "
      "FROM contract_compliance_requirements WHERE contract_id = ? ORDER BY created_at, rowid",
      [](const sqlite::Statement& row) {
        return ComplianceRequirementRow{row.column_text(0), row.column_text(1), row.column_text(2),
                                        row.column_text(3)};
      },
      contract_id);
}

// Uses the same status filter as recompute_total, so these are the variations counted in the
// contract total. A NULL value shows as 0.
Result<std::vector<ApprovedVariationRow>> ContractStore::approved_variations(
    const std::string& contract_id) {
  auto connection = pool_.acquire();
  return query_all<ApprovedVariationRow>(
      *connection,
      "SELECT id, variation_number, title, variation_value FROM variations "
      "WHERE contract_id = ? AND status = 'approved' ORDER BY variation_number, id",
      [](const sqlite::Statement& row) {
        return ApprovedVariationRow{row.column_text(0), row.column_text(1), row.column_text(2),
                                    real(row, 3)};
      },
      contract_id);
}

// Collects per-contract sums and counts for a project in a handful of queries, grouping in memory
// by contract id. Entries appear in the map when a query first mentions a contract, so one without
// lines, approved variations, claims or completed workflows is absent, and callers must read that
// as default figures.
Result<std::map<std::string, ContractFigures>> ContractStore::figures(const std::string& project_id,
                                                                      const std::string& today) {
  auto connection = pool_.acquire();
  // One read transaction gives the queries the same snapshot; otherwise a write in between could
  // make lines, variations and claims disagree.
  auto transaction = sqlite::Transaction::begin(*connection, sqlite::Transaction::Mode::read);
  if (!transaction) {
    return transaction.error();
  }
  std::map<std::string, ContractFigures> figures;
  using Cents = std::pair<std::string, std::int64_t>;
  auto lines = query_all<Cents>(
      *connection,
      "SELECT i.contract_id, i.quantity, i.rate FROM contract_schedule_items i "
      "JOIN contracts c ON c.id = i.contract_id WHERE c.project_id = ? AND i.type = 'item'",
      [](const sqlite::Statement& row) {
        return Cents{row.column_text(0),
                     line_total_cents(optional_real(row, 1), optional_real(row, 2))};
      },
      project_id);
  if (!lines) {
    return lines.error();
  }
  // Works and approved variations are kept as separate sums; added together they come to the
  // amount recompute_total would store.
  for (const auto& [id, cents] : *lines) {
    figures[id].works_cents += cents;
  }
  auto variations = query_all<Cents>(
      *connection,
      "SELECT contract_id, variation_value FROM variations "
      "WHERE project_id = ? AND status = 'approved'",
      [](const sqlite::Statement& row) {
        return Cents{row.column_text(0), to_cents(real(row, 1))};
      },
      project_id);
  if (!variations) {
    return variations.error();
  }
  for (const auto& [id, cents] : *variations) {
    figures[id].approved_variations_cents += cents;
  }
  // Holds a claim with its amounts already rounded to cents, so that the sums below stay in
  // integers.
  struct Claim {
    std::string contract_id;
    std::string status;
    std::int64_t total = 0;
    std::int64_t retention = 0;
    std::optional<std::string> due_date;
  };
  auto claims = query_all<Claim>(
      *connection,
      "SELECT contract_id, status, total_this_claim, retention_held, due_date "
      "FROM progress_claims WHERE project_id = ?",
      [](const sqlite::Statement& row) {
        return Claim{row.column_text(0), row.column_text(1), to_cents(real(row, 2)),
                     to_cents(real(row, 3)), row.column_optional_text(4)};
      },
      project_id);
  if (!claims) {
    return claims.error();
  }
  for (const Claim& claim : *claims) {
    ContractFigures& entry = figures[claim.contract_id];
    ++entry.claims_count;
    // Money counts once a claim is approved, while claims_count above takes in claims of every
    // status.
    if (claim.status == "approved") {
      entry.approved_claims_cents += claim.total;
      entry.retention_held_cents += claim.retention;
    }
    if (claim.status == "submitted") {
      ++entry.claims_submitted;
    }
    // Compares dates as text, which works for year-month-day order; today must be in that
    // ten-character form. Cutting the due date to ten characters drops a time of day, so a claim
    // due today is not yet overdue.
    if ((claim.status == "submitted" || claim.status == "approved") && claim.due_date &&
        claim.due_date->substr(0, 10) < today) {
      ++entry.claims_overdue;
    }
  }
  // DISTINCT gives one row for a contract with several completed workflow instances; one is enough
  // to set the flag.
  auto executed = query_all<std::string>(
      *connection,
      "SELECT DISTINCT record_id FROM workflow_instances "
      "WHERE project_id = ? AND record_kind = 'contract' AND status = 'completed'",
      [](const sqlite::Statement& row) { return row.column_text(0); }, project_id);
  if (!executed) {
    return executed.error();
  }
  for (const std::string& id : *executed) {
    figures[id].execution_workflow_completed = true;
  }
  return figures;
}

// Deletes a contract unless it has approved claims or variations. A refusal is a normal result
// that carries the counts, so the caller can say what stands in the way. Checks and deletes share
// one write transaction, so an approval cannot slip in between them.
Result<ContractDeletion> ContractStore::delete_contract(const std::string& project_id,
                                                        const std::string& contract_id,
                                                        std::vector<std::string>* removed_keys) {
  auto connection = pool_.acquire();
  return in_write_transaction<ContractDeletion>(*connection, [&]() -> Result<ContractDeletion> {
    ContractDeletion outcome;
    auto claims = query_one<std::int64_t>(
        *connection,
        "SELECT COUNT(*) FROM progress_claims WHERE contract_id = ? AND status = 'approved'",
        [](const sqlite::Statement& row) { return row.column_int(0); }, contract_id);
    auto variations = query_one<std::int64_t>(
        *connection,
        "SELECT COUNT(*) FROM variations WHERE contract_id = ? AND status = 'approved'",
        [](const sqlite::Statement& row) { return row.column_int(0); }, contract_id);
    if (!claims) {
      return claims.error();
    }
    if (!variations) {
      return variations.error();
    }
    // COUNT(*) yields a row even when nothing matches, so the fallback 0 just unwraps the
    // optional.
    outcome.approved_claims = claims->value_or(0);
    outcome.approved_variations = variations->value_or(0);
    if (outcome.approved_claims > 0 || outcome.approved_variations > 0) {
      return outcome;
    }
    // The files the contract carried were stored for it alone.
    auto keys = query_all<std::string>(
        *connection,
        "SELECT storage_key FROM attachments WHERE record_id = ? AND storage_key IS NOT NULL",
        [](const sqlite::Statement& row) { return row.column_text(0); }, contract_id);
    if (!keys) {
      return keys.error();
    }
    // The closing slash matters: for contract c1 the prefix "contracts/c1/" does not match
    // "contracts/c10/plan". Keys outside the contract's own folder are left alone, as other
    // records may use them.
    const std::string own_prefix = "contracts/" + contract_id + "/";
    for (const std::string& key : *keys) {
      if (!key.starts_with(own_prefix)) {
        continue;
      }
      if (auto done =
              execute(*connection, "DELETE FROM stored_files WHERE key = ? AND project_id = ?", key,
                      project_id);
          !done) {
        return done.error();
      }
      // Reports a key only if its stored_files row was really deleted. Keys are added while the
      // transaction is still open, so the caller should act on them only after the call has
      // succeeded. Passing null skips the reporting.
      if (removed_keys != nullptr && connection->changes() > 0) {
        removed_keys->push_back(key);
      }
    }
    // Deletes the shared records row and names no other contract table, so dependent rows go only
    // where the schema ties them to it.
    if (auto done =
            execute(*connection, "DELETE FROM records WHERE id = ? AND project_id = ? AND kind = ?",
                    contract_id, project_id, kContractRecordKind);
        !done) {
      return done.error();
    }
    // No matching row is not an error: deleted is then false while both counts are 0, which tells
    // an unknown contract from a refused one.
    outcome.deleted = connection->changes() > 0;
    return outcome;
  });
}

}  // namespace ostrel::service
