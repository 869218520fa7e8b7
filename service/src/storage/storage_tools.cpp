// Tool setting types: an organisation's defaults and the copies activated in its projects.

#include "core/clock.hpp"
#include "core/random_ids.hpp"
#include "storage/storage.hpp"
#include "storage/storage_internal.hpp"

namespace ostrel::service {

using namespace storage_detail;

namespace {

// Gives the text kept in the category column. It has to mirror category_from_text, or a stored row
// would read back as another category. The contract case breaks out to the final return, which
// gives the function a result on every path.
std::string_view category_text(ToolTypeCategory category) {
  switch (category) {
    case ToolTypeCategory::mail:
      return "mail";
    case ToolTypeCategory::document:
      return "document";
    case ToolTypeCategory::contract:
      break;
  }
  return "contract";
}

// Text other than the two values tested reads as contract, so an unknown value in a row yields a
// category and not an error.
ToolTypeCategory category_from_text(std::string_view text) {
  if (text == "mail") {
    return ToolTypeCategory::mail;
  }
  if (text == "document") {
    return ToolTypeCategory::document;
  }
  return ToolTypeCategory::contract;
}

// Adds one row: without a project id it is an organisation default, with one it is a project's
// copy. ON CONFLICT DO NOTHING drops a row that would break a uniqueness rule and still succeeds,
// so the result does not tell whether a row was added.
Result<void> insert_tool_type(sqlite::Connection& connection, const std::string& organisation_id,
                              const std::optional<std::string>& project_id,
                              ToolTypeCategory category, const std::string& name, int position) {
  return execute(connection,
                 "INSERT INTO tool_types (id, organisation_id, project_id, category, name, "
                 "position, created_at) VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT DO NOTHING",
                 random_id(), organisation_id, project_id, category_text(category), name, position,
                 now_iso());
}

}  // namespace

// Makes the defaults once per organisation: true when this call made them, false when the claim
// below matched no row.
Result<bool> Storage::create_tool_defaults(const std::string& organisation_id,
                                           const ToolDefaults& defaults) {
  auto connection = pool_->acquire();
  return in_write_transaction<bool>(*connection, [&]() -> Result<bool> {
    // The update doubles as a claim: it matches only while the stamp is NULL, so of two calls just
    // the first goes on to the inserts. It shares their transaction because the stamp says that
    // the rows exist.
    auto claimed = execute(*connection,
                           "UPDATE organisations SET tool_defaults_created_at = ? "
                           "WHERE id = ? AND tool_defaults_created_at IS NULL",
                           now_iso(), organisation_id);
    if (!claimed) {
      return claimed.error();
    }
    // The count is that of the connection's latest write, so it has to be read before the inserts
    // below.
    if (connection->changes() == 0) {
      return false;  // made before (or no such organisation)
    }
    const std::pair<ToolTypeCategory, const std::vector<std::string>*> lists[] = {
        {ToolTypeCategory::contract, &defaults.contract_types},
        {ToolTypeCategory::mail, &defaults.mail_types},
        {ToolTypeCategory::document, &defaults.document_types},
    };
    for (const auto& [category, names] : lists) {
      // Positions restart in each category: two contract types and one mail type get 0, 1 and 0.
      int position = 0;
      for (const std::string& name : *names) {
        if (auto done = insert_tool_type(*connection, organisation_id, std::nullopt, category, name,
                                         position++);
            !done) {
          return done.error();
        }
      }
    }
    return true;
  });
}

// NULL = NULL is not true in SQL, so coalesce turns a missing project id into the same text on
// both sides; without a project id the query finds the organisation's defaults. Sorting uses the
// category's text, so contract comes first, then document, then mail.
Result<std::vector<ToolType>> Storage::list_tool_types(
    const std::string& organisation_id, const std::optional<std::string>& project_id) {
  auto connection = pool_->acquire();
  return query_all<ToolType>(
      *connection,
      "SELECT id, category, name FROM tool_types WHERE organisation_id = ? "
      "AND coalesce(project_id, '') = coalesce(?, '') ORDER BY category, position, name",
      [](const sqlite::Statement& row) {
        return ToolType{row.column_text(0), category_from_text(row.column_text(1)),
                        row.column_text(2)};
      },
      organisation_id, project_id);
}

Result<std::optional<ActivatedTemplates>> Storage::activate_tool_templates(
    const std::string& organisation_id, const std::string& project_id) {
  auto connection = pool_->acquire();
  return in_write_transaction<std::optional<ActivatedTemplates>>(
      *connection, [&]() -> Result<std::optional<ActivatedTemplates>> {
        struct Source {
          ToolTypeCategory category;
          std::string name;
          int position;
        };
        // The defaults are read into memory before the first insert, since the copies go into the
        // same table.
        auto sources = query_all<Source>(
            *connection,
            "SELECT category, name, position FROM tool_types WHERE organisation_id = ? "
            "AND project_id IS NULL ORDER BY category, position",
            [](const sqlite::Statement& row) {
              return Source{category_from_text(row.column_text(0)), row.column_text(1),
                            static_cast<int>(row.column_int(2))};
            },
            organisation_id);
        if (!sources) {
          return sources.error();
        }
        // An empty result tells the caller that the organisation has no defaults to copy.
        if (sources->empty()) {
          return std::optional<ActivatedTemplates>();
        }
        ActivatedTemplates activated;
        for (const Source& source : *sources) {
          // A type the project has already is kept as it is (activating twice adds nothing).
          if (auto done = insert_tool_type(*connection, organisation_id, project_id,
                                           source.category, source.name, source.position);
              !done) {
            return done.error();
          }
          // Counts the defaults gone through, not the rows added: with two contract types and one
          // mail type, a repeated activation reports 2 and 1 again.
          switch (source.category) {
            case ToolTypeCategory::contract:
              ++activated.contract_types;
              break;
            case ToolTypeCategory::mail:
              ++activated.mail_types;
              break;
            case ToolTypeCategory::document:
              ++activated.document_types;
              break;
          }
        }
        return std::optional<ActivatedTemplates>(activated);
      });
}

}  // namespace ostrel::service
