/*
 * Serves the contract register, the creation page, the record pages, and the requests that create,
 * delete or reschedule a contract. contract_routes binds each path to a handler. Handlers for a
 * single record's pages and schedule start with seen_contract, which settles who is calling, which
 * contract is meant and what may be shown, and they return its ready-made Reply if it refuses.
 * Handlers then read through the stores and shape the answer with the contract_json functions.
 * Amounts are summed in whole cents and become decimals only when written out.
 */
#include "contracts/contract_routes.hpp"

#include <algorithm>
#include <map>
#include <set>
#include <variant>

#include "commercial_settings/active_settings.hpp"
#include "commercial_settings/settings_json.hpp"
#include "context/context_json.hpp"
#include "contracts/contract_deletion.hpp"
#include "contracts/contract_forms.hpp"
#include "contracts/contract_json.hpp"
#include "core/clock.hpp"
#include "core/log.hpp"
#include "records/activity_writer.hpp"
#include "storage/contract_store.hpp"
#include "storage/settings_store.hpp"
#include "storage/storage.hpp"
#include "workflows/workflow_engine.hpp"

namespace ostrel::service {

namespace {

// The writes on an existing contract also enter with this permission. Their stricter conditions
// come later: details_action tests host, archive and edit right itself, and delete_route hands the
// viewer to delete_contract.
const PermissionRequirement kView{"contracts", "can_view_contracts"};
const PermissionRequirement kCreate{"contracts", "can_create_contracts"};

constexpr std::string_view kHostOnlySchedule =
    "Only the host organisation can update contract details";
constexpr std::string_view kUnknownAction = "Unknown action";
constexpr std::string_view kSelectCompliance = "Please select a valid compliance requirement";
constexpr std::string_view kSelectTemplate = "Please select a valid workflow template";

// Holds either the value a step produced or the finished reply that ends the request. Callers test
// for Reply first and return it; std::get for the value would throw if that test were skipped.
template <class T>
using Step = std::variant<T, Reply>;

// The cause goes to the log together with what was being done, and the client gets just the
// general text, so storage messages do not leave the service.
Reply internal_error(const ContractRoutesDeps& deps, std::string_view what, const Error& error) {
  deps.log.error("contracts: " + std::string(what) + ": " + error.message);
  return failure(500, text::kInternalError);
}

// The first ten characters of an ISO timestamp are its date, YYYY-MM-DD. register_page passes it
// to the store as the day the figures are measured against.
std::string today() { return now_iso().substr(0, 10); }

// Applied last, after the sums are done in integers, so adding many contracts gathers no rounding
// error. For example, 12345 cents becomes 123.45.
double money(std::int64_t cents) { return static_cast<double>(cents) / 100.0; }

Step<ContractViewer> viewer_of(const ContractRoutesDeps& deps, ContractStore& store,
                               const RequestContext& context) {
  auto viewer = contract_viewer(store, context);
  if (!viewer) {
    return internal_error(deps, "reading the caller", viewer.error());
  }
  return std::move(*viewer);
}

// What seen_contract hands on after all its tests passed: holding a Seen means the row belongs to
// the path's project and its sight is visible.
struct Seen {
  ContractViewer viewer;
  ContractSight sight;
  ContractRow row;
};

// The contract of the path when the caller may see it; 404 otherwise, whatever the reason.
Step<Seen> seen_contract(const ContractRoutesDeps& deps, ContractStore& store,
                         const RequestContext& context) {
  auto viewer = viewer_of(deps, store, context);
  if (auto* refusal = std::get_if<Reply>(&viewer)) {
    return std::move(*refusal);
  }
  // Sight and row start empty and are filled after the visibility test. The viewer is moved in
  // first because contract_sight reads it from here.
  Seen seen{std::get<ContractViewer>(std::move(viewer)), {}, {}};
  // The project id is part of the lookup, so a contract id from another project is simply not
  // found. The `at` call relies on the route pattern having a {contractId} segment, as the routes
  // that reach this function do.
  auto row = store.find(context.project->id, context.params.at("contractId"));
  if (!row) {
    return internal_error(deps, "reading a contract", row.error());
  }
  if (!*row) {
    return failure(404, contract_text::kContractNotFound);
  }
  auto sight = contract_sight(store, seen.viewer, **row);
  if (!sight) {
    return internal_error(deps, "contract access", sight.error());
  }
  // Same status and text as for a missing row, so a caller cannot tell a hidden contract from one
  // that does not exist.
  if (!sight->visible) {
    return failure(404, contract_text::kContractNotFound);
  }
  seen.sight = *sight;
  seen.row = std::move(**row);
  return seen;
}

// Caches of what rows name, so a register reads each setting, organisation and person once.
class Names {
 public:
  // The organisation and project ids decide which settings may be shown. The Storage is kept by
  // reference and must outlive this object.
  Names(Storage& storage, std::string organisation_id, std::string project_id)
      : storage_(storage),
        settings_(storage),
        organisation_id_(std::move(organisation_id)),
        project_id_(std::move(project_id)) {}

  // An error is passed on and not remembered, so a later row naming the same id tries again. An id
  // that resolves to nothing is remembered as an empty optional and is not read twice.
  Result<std::optional<SettingEntry>> setting(const std::optional<std::string>& id) {
    if (!id) {
      return std::optional<SettingEntry>();
    }
    if (auto known = settings_cache_.find(*id); known != settings_cache_.end()) {
      return known->second;
    }
    auto found = settings_.find_entry(*id);
    if (!found) {
      return found.error();
    }
    std::optional<SettingEntry> kept;
    // The same ownership rule as in contract_view: the entry must be of this organisation and
    // either have no project or have this one. If the two differed, the register and the record
    // page would show different types or statuses for one contract.
    if (*found && (*found)->organisation_id == organisation_id_ &&
        (!(*found)->project_id || *(*found)->project_id == project_id_)) {
      kept = std::move(**found);
    }
    // The filtered result is cached, not the raw one, so a foreign setting stays hidden on later
    // hits too.
    settings_cache_.emplace(*id, kept);
    return kept;
  }

  Result<std::optional<Organisation>> organisation(const std::optional<std::string>& id) {
    if (!id) {
      return std::optional<Organisation>();
    }
    if (auto known = organisations_.find(*id); known != organisations_.end()) {
      return known->second;
    }
    auto found = storage_.find_organisation(*id);
    if (!found) {
      return found.error();
    }
    // Stores the optional as found, empty or not, so an organisation that no longer exists costs
    // one read however many contracts name it.
    organisations_.emplace(*id, *found);
    return *found;
  }

  Result<std::optional<User>> user(const std::optional<std::string>& id) {
    if (!id) {
      return std::optional<User>();
    }
    if (auto known = users_.find(*id); known != users_.end()) {
      return known->second;
    }
    auto found = storage_.find_user(*id);
    if (!found) {
      return found.error();
    }
    users_.emplace(*id, *found);
    return *found;
  }

 private:
  Storage& storage_;
  SettingsStore settings_;
  std::string organisation_id_;
  std::string project_id_;
  // The caches have no expiry. That works because register_page builds a new Names for each
  // request, so a changed setting shows on the next one.
  std::map<std::string, std::optional<SettingEntry>> settings_cache_;
  std::map<std::string, std::optional<Organisation>> organisations_;
  std::map<std::string, std::optional<User>> users_;
};

// Keeps the templates of one type in their given order. The source tells a project's own template
// from one held by the organisation, judged by whether project_id is set.
nlohmann::json template_options(const std::vector<WorkflowTemplate>& templates,
                                std::string_view type) {
  nlohmann::json list = nlohmann::json::array();
  for (const WorkflowTemplate& found : templates) {
    if (found.template_type == type) {
      list.push_back({{"id", found.id},
                      {"name", found.name},
                      {"source", found.project_id ? "project" : "organisation"}});
    }
  }
  return list;
}

// --- register -------------------------------------------------------------------------------

struct Metrics {
  // Running sums for the host's summary. The amounts are cents of a single currency, so a contract
  // in another currency must be skipped before it is added here.
  std::int64_t total = 0;
  std::int64_t approved = 0;
  std::int64_t executed = 0;
  std::int64_t revised_budget = 0;
  std::int64_t retention = 0;
};

// An empty whole gives 0 instead of a division by zero, which would produce a value JSON cannot
// carry. 2500 of 10000 gives 25. The result is not capped, so a part larger than the whole gives
// more than 100.
double percent(std::int64_t part, std::int64_t whole) {
  return whole == 0 ? 0.0 : static_cast<double>(part) / static_cast<double>(whole) * 100.0;
}

// Reads the rows, contact links, policies and figures of the project in bulk, then decides row by
// row what the caller sees. Hidden contracts are dropped before anything is counted, so they
// affect neither the list nor the metrics.
Reply register_page(const ContractRoutesDeps& deps, RequestContext& context) {
  const Project& project = *context.project;
  ContractStore store(deps.storage);
  auto viewer_step = viewer_of(deps, store, context);
  if (auto* refusal = std::get_if<Reply>(&viewer_step)) {
    return std::move(*refusal);
  }
  const ContractViewer viewer = std::get<ContractViewer>(std::move(viewer_step));
  auto rows = store.list(project.id);
  if (!rows) {
    return internal_error(deps, "listing contracts", rows.error());
  }
  // Fetched once for the caller and turned into a set, so the loop can test each row without a
  // query of its own.
  auto contact_of = store.contracts_with_contact(project.id, viewer.user_id);
  if (!contact_of) {
    return internal_error(deps, "listing contracts", contact_of.error());
  }
  const std::set<std::string> contacts(contact_of->begin(), contact_of->end());
  // Stays empty for the host, whose rows then reach sight_of with no policy. For a partner it
  // holds the flags granted to the partner's organisation, keyed by contract id.
  std::map<std::string, PolicyFlags> policies;
  if (!viewer.is_host) {
    auto found = store.policies_of(project.id, viewer.organisation_id);
    if (!found) {
      return internal_error(deps, "listing contracts", found.error());
    }
    policies = std::move(*found);
  }
  auto figures = store.figures(project.id, today());
  if (!figures) {
    return internal_error(deps, "contract figures", figures.error());
  }
  Names names(deps.storage, project.organisation_id, project.id);
  nlohmann::json data = nlohmann::json::array();
  nlohmann::json organisations = nlohmann::json::object();
  // Keeps a visible contract for the metrics pass. `row` points into `rows`, so that vector must
  // not be changed or released while `visible` is in use.
  struct Counted {
    const ContractRow* row;
    ContractFigures figures;
  };
  std::vector<Counted> visible;
  for (const ContractRow& row : *rows) {
    const auto policy = policies.find(row.id);
    const ContractSight sight =
        sight_of(viewer, row, contacts.contains(row.id),
                 policy == policies.end() ? std::nullopt : std::optional(policy->second));
    // Everything below, including the name lookups and the organisations map, runs for visible
    // contracts only.
    if (!sight.visible) {
      continue;
    }
    // A contract with no entry in the figures takes a default ContractFigures and stays in the
    // list.
    const auto found = figures->find(row.id);
    const ContractFigures counted = found == figures->end() ? ContractFigures{} : found->second;
    visible.push_back({&row, counted});
    auto type = names.setting(row.contract_type_id);
    auto status = names.setting(row.contract_status_id);
    auto organisation = names.organisation(row.contracted_organisation_id);
    auto creator = names.user(row.created_by);
    // A failed read ends the whole request rather than leaving a gap in one row. A name that is
    // merely not found passes this test as an empty optional and is sent as null.
    if (!type || !status || !organisation || !creator) {
      return failure(500, text::kInternalError);
    }
    // The contract's value is its works plus its approved variations. With works of 1000000 cents,
    // variations of 50000 and approved claims of 262500, the total is 10500.00 and the progress is
    // 262500 / 1050000, or 25 percent.
    const std::int64_t total = counted.works_cents + counted.approved_variations_cents;
    // Withholds the two amounts and the progress derived from them. The number of claims is sent
    // either way.
    const bool money_shown = sight.financials;
    data.push_back(
        {{"id", row.id},
         {"contractNumber", row.contract_number},
         {"contractName", row.title},
         {"contractType", contract_type_ref(*type)},
         {"contractStatus", contract_status_ref(*status)},
         {"contractedOrganisation", organisation_ref(*organisation)},
         {"totalScheduleOfValues", money_shown ? nlohmann::json(money(total)) : nlohmann::json()},
         {"approvedAmount",
          money_shown ? nlohmann::json(money(counted.approved_claims_cents)) : nlohmann::json()},
         {"progressPercentage", money_shown
                                    ? nlohmann::json(percent(counted.approved_claims_cents, total))
                                    : nlohmann::json()},
         {"claimsCount", counted.claims_count},
         {"contractCurrency", row.currency},
         {"contractClassification", row.classification},
         {"startDate", optional_text_json(row.start_date)},
         {"contractExecutionDate", optional_text_json(row.execution_date)},
         {"estimatedCompletionDate", optional_text_json(row.estimated_completion_date)},
         {"actualCompletionDate", optional_text_json(row.actual_completion_date)},
         {"createdBy", person_ref(*creator)},
         {"dateCreated", row.created_at},
         {"dateModified", row.modified_at},
         {"organisationId", row.organisation_id},
         {"projectId", row.project_id}});
    // Keyed by id, so an organisation with several contracts appears once; a repeat writes the
    // same value again.
    if (*organisation) {
      organisations[(*organisation)->id] = directory_organisation_json(**organisation);
    }
  }

  // Remains null for a partner, so the summary is sent to the host alone.
  nlohmann::json metrics = nullptr;
  if (viewer.is_host) {
    // Sums never mix currencies: they are taken in the currency most contracts use.
    std::map<std::string, int> uses;
    // Counts contracts per currency, not value, and just the visible ones.
    for (const Counted& counted : visible) {
      ++uses[counted.row->currency];
    }
    std::string currency = "AUD";
    int most = 0;
    bool tie = false;
    // One pass finds the highest count and whether it is shared; a new highest count clears an
    // earlier tie. With AUD 2, NZD 3 and USD 3, NZD takes the lead, USD then ties with it, and the
    // result falls back to AUD although AUD has fewer. With no visible contracts the loop does not
    // run and AUD stands.
    for (const auto& [code, count] : uses) {
      if (count > most) {
        currency = code;
        most = count;
        tie = false;
      } else if (count == most) {
        tie = true;
      }
    }
    if (tie) {
      currency = "AUD";
    }
    Metrics sums;
    std::int64_t excluded = 0;
    std::int64_t in_workflow = 0;
    std::int64_t overdue = 0;
    for (const Counted& counted : visible) {
      // Claim counts have no currency, so they are added before the currency test and cover all
      // visible contracts. Moving them below the `continue` would drop the claims of excluded
      // contracts.
      in_workflow += counted.figures.claims_submitted;
      overdue += counted.figures.claims_overdue;
      if (counted.row->currency != currency) {
        // Sent with the metrics as excludedContracts, which tells the client how many contracts
        // the amounts leave out.
        ++excluded;
        continue;
      }
      const std::int64_t total =
          counted.figures.works_cents + counted.figures.approved_variations_cents;
      sums.total += total;
      sums.approved += counted.figures.approved_claims_cents;
      sums.retention += counted.figures.retention_held_cents;
      // Executed is measured against the cost contracts' budget, so it counts cost contracts
      // only (a head contract's value would push it past the budget it is a share of).
      if (counted.row->classification == "cost") {
        sums.revised_budget += total;
        // Either sign of execution is enough: a date on the row or a completed execution workflow.
        // The same total has just gone into revised_budget, so the executed sum is built from a
        // subset of the budget's contracts.
        if (counted.row->execution_date || counted.figures.execution_workflow_completed) {
          sums.executed += total;
        }
      }
    }
    metrics = {{"currency", currency},
               {"excludedContracts", excluded},
               {"totalContractValue", money(sums.total)},
               {"totalApprovedAmount", money(sums.approved)},
               {"percentComplete", percent(sums.approved, sums.total)},
               {"totalExecutedValue", money(sums.executed)},
               {"totalRevisedBudget", money(sums.revised_budget)},
               {"percentExecuted", percent(sums.executed, sums.revised_budget)},
               {"claimsInWorkflow", in_workflow},
               {"claimsOverdue", overdue},
               {"retentionHeld", money(sums.retention)}};
  }
  auto statuses = active_entries(deps.storage, project, SettingKind::contract_status);
  if (!statuses) {
    return internal_error(deps, "contract statuses", statuses.error());
  }
  // An archived project turns off all three permissions below. Editing and deleting also need the
  // caller to be the host, whereas creating depends on the caller's own permission.
  const bool live = !viewer.archived;
  // `data` is copied here, not moved, because the reply gives the same rows a second time under
  // contractsData.
  nlohmann::json contracts = {{"data", data},
                              {"metrics", std::move(metrics)},
                              {"isHostOrganisation", viewer.is_host},
                              {"contractStatuses", entries_json(*statuses)},
                              {"organisations", std::move(organisations)},
                              {"permissions",
                               {{"canCreate", viewer.can_create && live},
                                {"canEdit", viewer.is_host && viewer.can_edit && live},
                                {"canDelete", viewer.is_host && viewer.can_delete && live}}}};
  // The attach dialog's contract source reads the same rows under contractsData.
  return success({{"contracts", std::move(contracts)},
                  {"contractsData", {{"data", data}}},
                  {"available", true}});
}

// --- creation page ----------------------------------------------------------------------------

Result<nlohmann::json> directory_organisations(Storage& storage, const Project& project) {
  // Lists the organisations a contract can be made with. The project's own organisation is left
  // out, and create_contract refuses it by the same test, so the choices offered and the choices
  // accepted agree.
  auto companies = storage.list_project_organisations(project.id);
  if (!companies) {
    return companies.error();
  }
  nlohmann::json list = nlohmann::json::array();
  for (const ProjectOrganisation& company : *companies) {
    if (company.organisation.id != project.organisation_id) {
      nlohmann::json json = directory_organisation_json(company.organisation);
      // Contact details come from the organisation's membership of this project and replace the
      // nulls set by directory_organisation_json. Empty text becomes null again.
      json["email"] = company.email.empty() ? nlohmann::json() : nlohmann::json(company.email);
      json["phone"] = company.phone.empty() ? nlohmann::json() : nlohmann::json(company.phone);
      list.push_back(std::move(json));
    }
  }
  return list;
}

// Passes the default rate's id along with the rates, so entries_json gets the default separately
// from the entries. With no default set, the id stays empty.
nlohmann::json tax_rates_json(const ActiveContractSettings& active) {
  EntryView view;
  view.default_tax_rate = active.default_tax_rate
                              ? std::optional<std::string>(active.default_tax_rate->id)
                              : std::optional<std::string>();
  return entries_json(active.tax_rates, view);
}

// Gathers everything the creation form offers. create_contract checks the answers against the same
// active settings, so a choice that became inactive since the page loaded is refused there.
Reply create_page(const ContractRoutesDeps& deps, RequestContext& context) {
  const Project& project = *context.project;
  auto active = active_contract_settings(deps.storage, project);
  if (!active) {
    return internal_error(deps, "contract settings", active.error());
  }
  auto organisations = directory_organisations(deps.storage, project);
  if (!organisations) {
    return internal_error(deps, "directory organisations", organisations.error());
  }
  SettingsStore settings(deps.storage);
  auto retention = settings.find_retention(project.organisation_id, project.id);
  if (!retention) {
    return internal_error(deps, "retention defaults", retention.error());
  }
  // The project's own retention defaults win, and the organisation's are read only if the project
  // has none. Both may be missing, in which case the empty optional goes on to retention_json.
  if (!*retention) {
    retention = settings.find_retention(project.organisation_id, std::nullopt);
    if (!retention) {
      return internal_error(deps, "retention defaults", retention.error());
    }
  }
  // Both flags are needed for hasOrgTemplates: contract types without statuses, or the reverse,
  // reports false. The loop runs once for each kind and writes the flag that belongs to it.
  bool has_types = false;
  bool has_statuses = false;
  for (const SettingKind kind : {SettingKind::contract_type, SettingKind::contract_status}) {
    auto templates = settings.list_templates_for_project(project.organisation_id, project.id, kind);
    if (!templates) {
      return internal_error(deps, "contract templates", templates.error());
    }
    (kind == SettingKind::contract_type ? has_types : has_statuses) = !templates->empty();
  }
  return success(
      {{"contractTypes", entries_json(active->contract_types)},
       {"contractStatuses", entries_json(active->contract_statuses)},
       {"organisations", std::move(*organisations)},
       {"complianceTypes", entries_json(active->compliance_types)},
       {"progressClaimWorkflowTemplates",
        template_options(active->workflow_templates, "progress_claim")},
       {"executionWorkflowTemplates",
        template_options(active->workflow_templates, "contract_execution")},
       {"variationWorkflowTemplates", template_options(active->workflow_templates, "variation")},
       {"retentionDefaults", retention_json(*retention)},
       {"costCodes", cost_codes_json(active->cost_codes)},
       {"costTypes", entries_json(active->cost_types)},
       {"taxRates", tax_rates_json(*active)},
       {"hasOrgTemplates", has_types && has_statuses}});
}

// --- record pages -----------------------------------------------------------------------------

Reply layout_page(const ContractRoutesDeps& deps, RequestContext& context) {
  ContractStore store(deps.storage);
  auto seen = seen_contract(deps, store, context);
  if (auto* refusal = std::get_if<Reply>(&seen)) {
    return std::move(*refusal);
  }
  Seen& found = std::get<Seen>(seen);
  // The row is copied into the view, so `found` stays whole for the sight and viewer read below.
  auto view = contract_view(store, deps.storage, found.row);
  if (!view) {
    return internal_error(deps, "reading a contract", view.error());
  }
  return success({{"contract", contract_json(*view, found.sight.financials)},
                  {"isHost", found.viewer.is_host}});
}

Result<nlohmann::json> attachments_json(Storage& storage, const std::string& contract_id) {
  auto attachments = storage.list_attachments(contract_id);
  if (!attachments) {
    return attachments.error();
  }
  // Remembers uploaders by id for this list, including those not found, so several files from one
  // person cost one read.
  std::map<std::string, std::optional<User>> people;
  nlohmann::json list = nlohmann::json::array();
  for (const Attachment& attachment : *attachments) {
    if (!attachment.storage_key) {
      continue;  // references are listed by their own call
    }
    // Used as it stands when the attachment names no creator or the creator no longer resolves.
    // The client thus always gets an object with both keys, never null.
    nlohmann::json by = {{"name", ""}, {"email", ""}};
    if (attachment.created_by) {
      auto known = people.find(*attachment.created_by);
      if (known == people.end()) {
        auto user = storage.find_user(*attachment.created_by);
        if (!user) {
          return user.error();
        }
        known = people.emplace(*attachment.created_by, std::move(*user)).first;
      }
      if (known->second) {
        by = {{"name", writer_name(*known->second)}, {"email", known->second->email}};
      }
    }
    // The document type, visibility, thumbnail and metadata values are fixed here and not read
    // from the attachment. A file without a known size sends null, which differs from a size of 0.
    list.push_back({{"id", attachment.id},
                    {"documentType", "general"},
                    {"fileName", attachment.file_name},
                    {"fileSize", attachment.file_size ? nlohmann::json(*attachment.file_size)
                                                      : nlohmann::json()},
                    {"storageKey", *attachment.storage_key},
                    {"contentType", optional_text_json(attachment.content_type)},
                    {"visibility", "host-only"},
                    {"uploadedAt", attachment.created_at},
                    {"uploadedBy", std::move(by)},
                    {"hasThumbnail", false},
                    {"thumbnailKey", nullptr},
                    {"metadata", nullptr}});
  }
  return list;
}

// Assembles the whole record page in one reply. `financials` is taken from the sight once and
// passed to each part that holds amounts, so a new amount added to this reply has to follow it
// too.
Reply details_page(const ContractRoutesDeps& deps, RequestContext& context) {
  const Project& project = *context.project;
  ContractStore store(deps.storage);
  auto seen = seen_contract(deps, store, context);
  if (auto* refusal = std::get_if<Reply>(&seen)) {
    return std::move(*refusal);
  }
  Seen& found = std::get<Seen>(seen);
  const bool financials = found.sight.financials;
  const std::string contract_id = found.row.id;
  auto view = contract_view(store, deps.storage, found.row);
  if (!view) {
    return internal_error(deps, "reading a contract", view.error());
  }
  // These reads are independent and are tested together below. None of the results may be opened
  // before that test, and a single failure answers 500 for the page.
  auto items = store.list_items(contract_id);
  auto timeline = store.timeline(contract_id);
  auto claimed = store.claimed_item_ids(contract_id);
  auto variations = store.approved_variations(contract_id);
  auto attachments = attachments_json(deps.storage, contract_id);
  auto active = active_contract_settings(deps.storage, project);
  if (!items || !timeline || !claimed || !variations || !attachments || !active) {
    deps.log.error("contracts: reading the details of " + contract_id);
    return failure(500, text::kInternalError);
  }
  // Read with the caller's user and permissions, so the workflow view is made for this person. A
  // contract with no workflow gives an empty optional, sent as a null workflowStatus.
  auto workflow =
      WorkflowEngine(deps.storage)
          .view_record(project, "contract", contract_id, {*context.user, context.permissions});
  if (!workflow) {
    return internal_error(deps, "reading the execution workflow", workflow.error());
  }
  nlohmann::json approved = nlohmann::json::array();
  // Each variation's value is converted to cents before it is added, and the total goes back to a
  // decimal at the end. Without financials both the single values and the total are null, since
  // either would reveal the other.
  std::int64_t approved_cents = 0;
  for (const ApprovedVariationRow& variation : *variations) {
    approved_cents += to_cents(variation.variation_value);
    approved.push_back({{"id", variation.id},
                        {"variationNumber", variation.variation_number},
                        {"title", variation.title},
                        {"variationValue", financials ? nlohmann::json(variation.variation_value)
                                                      : nlohmann::json()}});
  }
  const User& user = *context.user;
  return success({{"contract", contract_json(*view, financials)},
                  {"scheduleItems", schedule_items_json(*items, financials)},
                  {"attachments", std::move(*attachments)},
                  {"timeline", timeline_json(*timeline)},
                  {"workflowStatus", *workflow ? std::move(**workflow) : nlohmann::json()},
                  {"permissions",
                   {{"canEditContract", found.sight.can_edit},
                    {"canManageAttachments", found.sight.can_manage_attachments},
                    {"canViewFinancials", financials}}},
                  {"claimedItemIds", *claimed},
                  {"approvedVariations", std::move(approved)},
                  {"approvedVariationsTotal",
                   financials ? nlohmann::json(money(approved_cents)) : nlohmann::json()},
                  {"costCodes", cost_codes_json(active->cost_codes)},
                  {"costTypes", entries_json(active->cost_types)},
                  {"taxRates", tax_rates_json(*active)},
                  {"userName", writer_name(user)},
                  {"userEmail", user.email}});
}

// --- creation ---------------------------------------------------------------------------------

bool names_entry(const std::vector<SettingEntry>& entries, const std::string& id) {
  return std::any_of(entries.begin(), entries.end(),
                     [&](const SettingEntry& entry) { return entry.id == id; });
}

// Returns a pointer into `entries`, or null when the id is unknown. The vector must outlive the
// use of the pointer.
const SettingEntry* entry_with(const std::vector<SettingEntry>& entries, const std::string& id) {
  for (const SettingEntry& entry : entries) {
    if (entry.id == id) {
      return &entry;
    }
  }
  return nullptr;
}

// A missing key, a value that is not text and an empty text all count as "no template chosen", so
// they are passed over and not refused.
std::optional<std::string> template_field(const nlohmann::json& body, const char* name) {
  const auto found = body.find(name);
  if (found == body.end() || !found->is_string() || found->get_ref<const std::string&>().empty()) {
    return std::nullopt;
  }
  return found->get<std::string>();
}

// Carries the same text under both `error` and `message`, so a client reading either key finds it.
Reply invalid(std::string_view message) {
  return json_reply(400, {{"success", false}, {"error", message}, {"message", message}});
}

// Takes the ids from the row as it stands, so the row's organisation and project must be set
// before the call. The writer's name is stored with the event beside the user id, so it is kept as
// it read at that time.
ContractEvent event_for(const RequestContext& context, const ContractRow& row,
                        std::string event_type, nlohmann::json payload) {
  ContractEvent event;
  event.contract_id = row.id;
  event.organisation_id = row.organisation_id;
  event.project_id = row.project_id;
  event.event_type = std::move(event_type);
  event.payload = std::move(payload);
  event.user_id = context.user->id;
  event.user_name = writer_name(*context.user);
  return event;
}

// Parses the forms, checks them in a fixed order, builds the row and writes it in one store call.
// Nothing is written until all checks have passed, so a refusal before that point leaves nothing
// to clean up. Starting the workflow comes last because it needs the stored contract's id.
Reply create_contract(const ContractRoutesDeps& deps, RequestContext& context) {
  const Project& project = *context.project;
  const nlohmann::json& body = context.body;
  if (!body.is_object()) {
    return invalid("Validation failed. Please check your input.");
  }
  // All three forms are parsed at once, but their failures are held back and answered further
  // down, each at its turn.
  auto details = contract_details_form(body);
  auto dates = contract_dates_form(body);
  auto retention = retention_form(body);
  // The checks answer in the order the form shows its fields.
  if (const auto* message = std::get_if<std::string>(&details)) {
    // The failure is recognised by its text. A new check on a required field in
    // contract_details_form needs its text added here, or its message would wait behind the
    // contact checks.
    const bool required_field =
        *message == contract_text::kTitleTooShort || *message == contract_text::kTitleTooLong ||
        *message == contract_text::kDescriptionTooLong || *message == contract_text::kSelectType ||
        *message == contract_text::kSelectStatus || *message == contract_text::kSelectOrganisation;
    if (required_field) {
      return invalid(*message);
    }
  }
  auto active = active_contract_settings(deps.storage, project);
  if (!active) {
    return internal_error(deps, "contract settings", active.error());
  }
  // The contacts are checked before the later fields, so the required ones are read on their
  // own when a later field fails.
  FormResult<ContractDetailsForm> required = details;
  // The details form failed on a later field. Say paymentTermsDays is bad and no contact is
  // chosen: parsing again without the later fields still yields the organisation, so the contact
  // message is answered first. The held message about the days follows only once contacts, dates
  // and retention pass.
  if (std::holds_alternative<std::string>(details)) {
    nlohmann::json only_required = body;
    for (const char* later :
         {"paymentTermsDays", "warrantyPeriodMonths", "claimStartingNumber", "paymentTerms",
          "notes", "contractClassification", "contractCurrency", "progressClaimFrequency"}) {
      // Works on a copy of the body. The second parse serves the checks alone; the row is later
      // filled from `details`, so the defaults that replace the erased keys are never stored.
      only_required.erase(later);
    }
    required = contract_details_form(only_required);
  }
  const ContractDetailsForm* form = std::get_if<ContractDetailsForm>(&required);
  const SettingEntry* type = nullptr;
  std::string organisation_id;
  if (form != nullptr) {
    // The id must be among the active types. The pointer leads into `active`, which has to stay
    // alive until the prefix is read for the contract number.
    type = entry_with(active->contract_types, form->contract_type_id);
    if (type == nullptr) {
      return invalid(contract_text::kSelectType);
    }
    if (!names_entry(active->contract_statuses, form->contract_status_id)) {
      return invalid(contract_text::kSelectStatus);
    }
    auto companies = deps.storage.list_project_organisations(project.id);
    if (!companies) {
      return internal_error(deps, "directory organisations", companies.error());
    }
    // The organisation must be in the project's directory and must not be the project's own,
    // matching the list that directory_organisations offers.
    const bool listed = std::any_of(companies->begin(), companies->end(), [&](const auto& company) {
      return company.organisation.id == form->contracted_organisation_id &&
             company.organisation.id != project.organisation_id;
    });
    if (!listed) {
      return invalid(contract_text::kSelectOrganisation);
    }
    organisation_id = form->contracted_organisation_id;
  }
  // Contacts: memberships of the contracted organisation.
  std::vector<NewContract::Contact> contacts;
  const auto contact_ids = body.find("contactIds");
  // A missing list, a value that is not an array and a list of more than 200 are all passed over,
  // which leaves `contacts` empty and leads to the same refusal as choosing none. The limit also
  // bounds the lookups, one for each id.
  if (contact_ids != body.end() && contact_ids->is_array() && contact_ids->size() <= 200) {
    for (const nlohmann::json& id : *contact_ids) {
      if (!id.is_string() || id.get_ref<const std::string&>().empty()) {
        return invalid(contract_text::kSelectContact);
      }
      auto member = deps.storage.find_organisation_user(id.get<std::string>());
      if (!member) {
        return internal_error(deps, "reading a contact", member.error());
      }
      // The ids sent are membership ids, not user ids. A membership of any other organisation is
      // refused, so a contract cannot gain a contact from outside the contracted party.
      if (!*member || (*member)->organisation_id != organisation_id) {
        return invalid(contract_text::kSelectContact);
      }
      contacts.push_back({(*member)->id, (*member)->user.id});
    }
  }
  if (contacts.empty()) {
    return invalid(contract_text::kSelectContact);
  }
  if (const auto* message = std::get_if<std::string>(&dates)) {
    return invalid(*message);
  }
  if (const auto* message = std::get_if<std::string>(&retention)) {
    return invalid(*message);
  }
  // The last held failure. Past this point all three forms hold parsed values, which the std::get
  // calls below depend on.
  if (const auto* message = std::get_if<std::string>(&details)) {
    return invalid(*message);
  }
  // Absent or null means no requirements. Otherwise each id must be an active compliance type, and
  // one unknown id refuses the whole request instead of being dropped.
  std::vector<std::string> compliance;
  if (const auto found = body.find("complianceRequirements");
      found != body.end() && !found->is_null()) {
    if (!found->is_array()) {
      return invalid(kSelectCompliance);
    }
    for (const nlohmann::json& id : *found) {
      if (!id.is_string() || !names_entry(active->compliance_types, id.get<std::string>())) {
        return invalid(kSelectCompliance);
      }
      compliance.push_back(id.get<std::string>());
    }
  }
  // Ties a body key to the template type it must name and to the row's field that receives it.
  // Another workflow choice needs just one more entry in the table.
  struct TemplateChoice {
    const char* field;
    std::string_view type;
    std::optional<std::string>* target;
  };
  // Declared before the table because the table holds pointers to its fields; moving the row
  // before the loop is done would leave them pointing at the wrong object.
  ContractRow row;
  const TemplateChoice choices[] = {
      {"claimWorkflowTemplateId", "progress_claim", &row.claim_workflow_template_id},
      {"executionWorkflowTemplateId", "contract_execution", &row.execution_workflow_template_id},
      {"variationWorkflowTemplateId", "variation", &row.variation_workflow_template_id},
  };
  for (const TemplateChoice& choice : choices) {
    const auto id = template_field(body, choice.field);
    if (!id) {
      continue;
    }
    // The type is compared as well as the id, so an active variation template sent as
    // claimWorkflowTemplateId is refused.
    const bool offered =
        std::any_of(active->workflow_templates.begin(), active->workflow_templates.end(),
                    [&](const WorkflowTemplate& found) {
                      return found.id == *id && found.template_type == choice.type;
                    });
    if (!offered) {
      return invalid(kSelectTemplate);
    }
    *choice.target = *id;
  }
  auto lines = schedule_lines_form(body.value("items", nlohmann::json()));
  if (const auto* message = std::get_if<std::string>(&lines)) {
    return invalid(*message);
  }

  // Organisation and project come from the request's project, not from the body, so a client
  // cannot place a contract elsewhere.
  row.organisation_id = project.organisation_id;
  row.project_id = project.id;
  apply_details(std::get<ContractDetailsForm>(details), row);
  apply_dates(std::get<ContractDatesForm>(dates), row);
  apply_retention(std::get<RetentionForm>(retention), row);
  row.created_by = context.user->id;
  // These flags can only be switched on: a JSON true sets the field, while false, 1 or the text
  // "true" leaves the row's default.
  for (const char* flag :
       {"isPrivate", "crossOrganisationAccessEnabled", "allowClaimingUnapprovedVariations"}) {
    const auto found = body.find(flag);
    if (found != body.end() && found->is_boolean() && found->get<bool>()) {
      if (std::string_view(flag) == "isPrivate") row.is_private = true;
      if (std::string_view(flag) == "crossOrganisationAccessEnabled")
        row.cross_organisation_access_enabled = true;
      if (std::string_view(flag) == "allowClaimingUnapprovedVariations")
        row.allow_claiming_unapproved_variations = true;
    }
  }
  // Unlike the flags above, an explicit false counts here, so the client can turn notifications
  // off as well as on. A value that is not a boolean leaves the default.
  if (const auto found = body.find("emailNotificationsEnabled");
      found != body.end() && found->is_boolean()) {
    row.email_notifications_enabled = found->get<bool>();
  }

  NewContract contract;
  std::string prefix = type->prefix;
  // The cast to unsigned char is required because toupper is undefined for negative values, which
  // a plain char can hold for non-ASCII bytes. A prefix "sub" becomes "SUB", and a type without a
  // prefix uses "CON".
  for (char& c : prefix) {
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  contract.number_prefix = prefix.empty() ? "CON" : prefix;
  // Copied, not moved, because event_for reads the row's ids a few lines below.
  contract.row = row;
  contract.items = std::get<std::vector<ContractScheduleItemRow>>(std::move(lines));
  contract.contacts = std::move(contacts);
  contract.compliance_type_ids = std::move(compliance);
  contract.event = event_for(context, row, "contract.details.updated", {{"action", "created"}});

  ContractStore store(deps.storage);
  auto created = store.create(contract);
  if (!created) {
    return internal_error(deps, "creating a contract", created.error());
  }
  // Reading the flag as json first avoids the exception that value() would throw for a present key
  // of the wrong type. Anything other than a boolean true means "do not submit".
  const nlohmann::json submit_flag = body.value("submitWithWorkflow", nlohmann::json(false));
  const bool submit = submit_flag.is_boolean() && submit_flag.get<bool>();
  // Asking to submit without an execution template is no error: the contract is created and no
  // workflow starts.
  if (submit && created->execution_workflow_template_id) {
    auto started = WorkflowEngine(deps.storage)
                       .start(project, "contract", created->id,
                              *created->execution_workflow_template_id, *context.user);
    // There are three outcomes: the call failed, the engine refused, or the workflow started. The
    // refusal is looked up only if the call succeeded, since a failed Result has no value to
    // inspect.
    const WorkflowRefusal* refusal = started ? std::get_if<WorkflowRefusal>(&*started) : nullptr;
    if (!started || refusal != nullptr) {
      // Creation and the start of its approval are one operation: undo the contract.
      if (auto undone = store.delete_contract(project.id, created->id); !undone) {
        deps.log.error("contracts: undoing a creation: " + undone.error().message);
      }
      if (!started) {
        return internal_error(deps, "starting the execution workflow", started.error());
      }
      // The engine's own status and text are passed on, so the client learns why the start was
      // refused.
      return json_reply(
          refusal->status,
          {{"success", false}, {"error", refusal->message}, {"message", refusal->message}});
    }
  }
  return success({{"contractId", created->id},
                  {"contractNumber", created->contract_number},
                  {"redirectTo", "/" + project.organisation_id + "/" + project.id + "/contracts/" +
                                     created->id + "/contractdetails?success=created"},
                  {"message", "Contract created successfully"}});
}

// --- writes on a contract ---------------------------------------------------------------------

Reply delete_route(const ContractRoutesDeps& deps, RequestContext& context) {
  // Resolves only the caller here. The contract is not looked up first; its id goes to
  // delete_contract with the viewer, and that reply is returned unchanged.
  ContractStore store(deps.storage);
  auto viewer = viewer_of(deps, store, context);
  if (auto* refusal = std::get_if<Reply>(&viewer)) {
    return std::move(*refusal);
  }
  return delete_contract(deps.storage, deps.log, *context.project, std::get<ContractViewer>(viewer),
                         context.params.at("contractId"));
}

// Replaces the schedule of a contract the caller can already see. The refusals run from the action
// name through host and archive to the edit right, then the lines are parsed and compared with the
// claimed ones before anything is saved.
Reply details_action(const ContractRoutesDeps& deps, RequestContext& context) {
  ContractStore store(deps.storage);
  auto seen = seen_contract(deps, store, context);
  if (auto* refusal = std::get_if<Reply>(&seen)) {
    return std::move(*refusal);
  }
  Seen& found = std::get<Seen>(seen);
  const nlohmann::json& body = context.body;
  // value() throws on a body that is not an object, so that case is turned into null first. A
  // missing action or one that is not text ends as an empty string and is refused as unknown,
  // which also guarantees that `body` is an object further down.
  const nlohmann::json action_value =
      body.is_object() ? body.value("action", nlohmann::json()) : nlohmann::json();
  const std::string action =
      action_value.is_string() ? action_value.get<std::string>() : std::string();
  if (action != "update-schedule") {
    return failure(400, kUnknownAction);
  }
  if (!found.viewer.is_host) {
    return failure(403, kHostOnlySchedule);
  }
  if (found.viewer.archived) {
    return failure(403, text::kProjectArchived);
  }
  if (!found.viewer.can_edit) {
    return failure(403, text::kNoPermission);
  }
  // Leaving `items` out is treated the same as sending an empty list.
  auto lines = schedule_lines_form(body.value("items", nlohmann::json::array()));
  if (const auto* message = std::get_if<std::string>(&lines)) {
    return failure(400, *message);
  }
  auto& items = std::get<std::vector<ContractScheduleItemRow>>(lines);
  auto claimed = store.claimed_item_ids(found.row.id);
  if (!claimed) {
    return internal_error(deps, "claimed lines", claimed.error());
  }
  std::set<std::string> kept;
  for (const ContractScheduleItemRow& item : items) {
    kept.insert(item.id);
  }
  // Each line that already has a claim must still be in the list under its id. If lines A and B
  // are claimed and the request holds A and C, B is missing and the whole save is refused with
  // 409. The comparison is by id, so the client must send back the ids it was given.
  for (const std::string& id : *claimed) {
    if (!kept.contains(id)) {
      return failure(409, contract_text::kClaimedItems);
    }
  }
  const std::size_t count = items.size();
  auto saved = store.replace_items(
      found.row.id, items,
      event_for(context, found.row, "contract.schedule.updated", {{"itemCount", count}}));
  if (!saved) {
    return internal_error(deps, "saving a schedule", saved.error());
  }
  // Read back so that the reply shows the lines as stored rather than as sent.
  auto stored = store.list_items(found.row.id);
  if (!stored) {
    return internal_error(deps, "reading a schedule", stored.error());
  }
  // The amounts are shown without asking the sight, because only a host caller with the edit right
  // reaches this line.
  return success({{"scheduleItems", schedule_items_json(*stored, true)},
                  {"totalContractValue", saved->total_contract_value},
                  {"message", "Schedule updated"}});
}

}  // namespace

// Each handler captures its own copy of `deps`, so the argument may go away after this call, but
// the storage it refers to must outlive the routes.
std::vector<Route> contract_routes(const ContractRoutesDeps& deps) {
  const std::string page = "/api/project/{organisationId}/{projectId}/contracts";
  const std::string record = "/api/contracts/{organisationId}/{projectId}/{contractId}";
  // Creation uses a path without an organisation id; the handler takes the organisation from the
  // project in the context. The two POST routes ask for a JSON body, and the others take none.
  return {
      Route{"GET", page + "/register", Access::project_member, kView, false, BodyKind::none,
            [deps](RequestContext& context) { return register_page(deps, context); }},
      Route{"GET", page + "/create", Access::project_member, kCreate, false, BodyKind::none,
            [deps](RequestContext& context) { return create_page(deps, context); }},
      Route{"GET", page + "/{contractId}/layout", Access::project_member, kView, false,
            BodyKind::none, [deps](RequestContext& context) { return layout_page(deps, context); }},
      Route{"GET", page + "/{contractId}/contractdetails", Access::project_member, kView, false,
            BodyKind::none,
            [deps](RequestContext& context) { return details_page(deps, context); }},
      Route{"POST", "/api/projects/{projectId}/contracts", Access::project_member, kCreate, false,
            BodyKind::json,
            [deps](RequestContext& context) { return create_contract(deps, context); }},
      Route{"DELETE", record, Access::project_member, kView, false, BodyKind::none,
            [deps](RequestContext& context) { return delete_route(deps, context); }},
      Route{"POST", record + "/contractdetails", Access::project_member, kView, false,
            BodyKind::json,
            [deps](RequestContext& context) { return details_action(deps, context); }},
  };
}

}  // namespace ostrel::service
