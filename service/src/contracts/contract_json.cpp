/*
 * Turns contract rows and the records they name into the JSON the client reads. contract_view
 * resolves a row's type, status, organisation, creator and compliance ids into a ContractView,
 * which contract_json then lays out without touching storage. load_contract_json chains the two
 * for callers that already hold a ContractSight. An absent name becomes JSON null, while a failed
 * read travels back as an error and no partial view is returned. Amounts withheld from the caller
 * keep their keys and carry null.
 */
#include "contracts/contract_json.hpp"

#include <cmath>

#include "context/context_json.hpp"
#include "directory/directory_json.hpp"
#include "storage/contract_store.hpp"
#include "storage/settings_store.hpp"
#include "storage/storage.hpp"

namespace ostrel::service {

namespace {

nlohmann::json text_or_null(const std::optional<std::string>& value) {
  return optional_text_json(value);
}

// Absent and zero stay distinct: a stored 0 is sent as 0, and an empty optional as null.
nlohmann::json int_or_null(const std::optional<int>& value) {
  return value ? nlohmann::json(*value) : nlohmann::json();
}

// Whole amounts travel without a fraction; others as the nearest number.
nlohmann::json number_or_null(const std::optional<double>& value) {
  // JSON has no form for NaN or infinity, so a non-finite amount is answered as null, just like an
  // absent one.
  if (!value || !std::isfinite(*value)) {
    return nullptr;
  }
  return *value;
}

}  // namespace

// An empty prefix is sent as null, so the client has one value to test for "no prefix". An empty
// optional, whether the row named nothing or contract_view rejected the setting, makes the whole
// reference null.
nlohmann::json contract_type_ref(const std::optional<SettingEntry>& entry) {
  if (!entry) {
    return nullptr;
  }
  return {{"id", entry->id},
          {"name", entry->name},
          {"prefix", entry->prefix.empty() ? nlohmann::json() : nlohmann::json(entry->prefix)}};
}

nlohmann::json contract_status_ref(const std::optional<SettingEntry>& entry) {
  if (!entry) {
    return nullptr;
  }
  return {{"id", entry->id}, {"name", entry->name}, {"style", entry->style}};
}

nlohmann::json organisation_ref(const std::optional<Organisation>& organisation) {
  if (!organisation) {
    return nullptr;
  }
  return {{"id", organisation->id},
          {"name", organisation->name},
          {"logoUrl", logo_json(*organisation)}};
}

// Copies four named fields rather than converting the whole User, so a field added to User later
// does not reach the client through a contract.
nlohmann::json person_ref(const std::optional<User>& user) {
  if (!user) {
    return nullptr;
  }
  return {{"id", user->id},
          {"firstName", user->first_name},
          {"lastName", user->last_name},
          {"email", user->email}};
}

// An Organisation as read here supplies no email or phone, so both start as null;
// directory_organisations in the routes overwrites them from the project membership. The address
// is the city alone, or null when the city is empty.
nlohmann::json directory_organisation_json(const Organisation& organisation) {
  return {
      {"id", organisation.id},
      {"name", organisation.name},
      {"logoUrl", logo_json(organisation)},
      {"abn", organisation.business_number.empty() ? nlohmann::json()
                                                   : nlohmann::json(organisation.business_number)},
      {"email", nullptr},
      {"phone", nullptr},
      {"address", organisation.address.city.empty() ? nlohmann::json()
                                                    : nlohmann::json(organisation.address.city)}};
}

// Rates and limits are sent as the text the row holds, not converted to numbers, so no digits are
// lost to floating point. contract_json merges this object into its own, so the key names must
// stay distinct from the contract's.
nlohmann::json contract_retention_json(const ContractRow& row) {
  return {{"retentionBasis", row.retention_basis},
          {"retentionInitialRate", text_or_null(row.retention_initial_rate)},
          {"retentionMaxValue", text_or_null(row.retention_max_value)},
          {"retentionVariationBasis", text_or_null(row.retention_variation_basis)},
          {"retentionVariationInitialRate", text_or_null(row.retention_variation_initial_rate)},
          {"retentionVariationMaxValue", text_or_null(row.retention_variation_max_value)},
          {"retentionReleaseTriggerMinApproval",
           text_or_null(row.retention_release_trigger_min_approval)},
          {"retentionReleaseTriggerInitialReleaseAmount",
           text_or_null(row.retention_release_trigger_initial_release_amount)}};
}

nlohmann::json contract_json(const ContractView& view, bool financials) {
  const ContractRow& row = view.row;
  nlohmann::json json = {
      {"id", row.id},
      {"organisationId", row.organisation_id},
      {"projectId", row.project_id},
      {"contractNumber", row.contract_number},
      {"title", row.title},
      {"description", text_or_null(row.description)},
      {"contractType", contract_type_ref(view.contract_type)},
      {"contractStatus", contract_status_ref(view.contract_status)},
      {"contractedOrganisation", organisation_ref(view.contracted_organisation)},
      {"contractClassification", row.classification},
      {"contractCurrency", row.currency},
      {"totalContractValue",
       financials ? nlohmann::json(row.total_contract_value) : nlohmann::json()},
      {"startDate", text_or_null(row.start_date)},
      {"contractExecutionDate", text_or_null(row.execution_date)},
      {"estimatedCompletionDate", text_or_null(row.estimated_completion_date)},
      {"actualCompletionDate", text_or_null(row.actual_completion_date)},
      {"progressClaimFrequency", row.progress_claim_frequency},
      {"claimStartingNumber", int_or_null(row.claim_starting_number)},
      {"paymentTermsDays", int_or_null(row.payment_terms_days)},
      {"paymentTerms", text_or_null(row.payment_terms)},
      {"warrantyPeriodMonths", int_or_null(row.warranty_period_months)},
      {"notes", text_or_null(row.notes)},
      {"complianceRequirements", view.compliance_type_ids},
      {"claimWorkflowTemplateId", text_or_null(row.claim_workflow_template_id)},
      {"executionWorkflowTemplateId", text_or_null(row.execution_workflow_template_id)},
      {"variationWorkflowTemplateId", text_or_null(row.variation_workflow_template_id)},
      {"isPrivate", row.is_private},
      {"emailNotificationsEnabled", row.email_notifications_enabled},
      {"crossOrganisationAccessEnabled", row.cross_organisation_access_enabled},
      {"allowClaimingUnapprovedVariations", row.allow_claiming_unapproved_variations},
      {"createdBy", person_ref(view.created_by)},
      {"dateCreated", row.created_at},
      {"dateModified", row.modified_at},
  };
  // The retention keys land beside the contract's own, not in a nested object. update overwrites
  // on a name clash, so a retention key that repeats one above would silently replace it.
  json.update(contract_retention_json(row));
  return json;
}

// Text fields such as the description and budget code are sent whatever `financials` says.
// Quantity is withheld along with rate and total, and null there can mean either "withheld" or
// "not set".
nlohmann::json schedule_item_json(const ContractScheduleItemRow& item, bool financials) {
  return {{"id", item.id},
          {"type", item.type},
          {"parentId", text_or_null(item.parent_id)},
          {"itemNumber", item.item_number},
          {"description", item.description},
          {"level", item.level},
          {"order", item.sort_order},
          {"quantity", financials ? number_or_null(item.quantity) : nlohmann::json()},
          {"rate", financials ? number_or_null(item.rate) : nlohmann::json()},
          {"unitOfMeasure", text_or_null(item.unit_of_measure)},
          {"totalValue", financials ? number_or_null(item.total_value) : nlohmann::json()},
          {"budgetCode", text_or_null(item.budget_code)},
          {"taxRateId", text_or_null(item.tax_rate_id)}};
}

nlohmann::json schedule_items_json(const std::vector<ContractScheduleItemRow>& items,
                                   bool financials) {
  // Starting from array() makes an empty schedule serialise as []; a default-built json would be
  // null.
  nlohmann::json list = nlohmann::json::array();
  for (const ContractScheduleItemRow& item : items) {
    list.push_back(schedule_item_json(item, financials));
  }
  return list;
}

// Keeps the order of `entries`. A payload that is not an object is replaced by null, so the client
// reads either named fields or nothing, never a bare string or number.
nlohmann::json timeline_json(const std::vector<ContractTimelineEntry>& entries) {
  nlohmann::json list = nlohmann::json::array();
  for (const ContractTimelineEntry& entry : entries) {
    list.push_back({{"id", entry.id},
                    {"eventType", entry.event_type},
                    {"payload", entry.payload.is_object() ? entry.payload : nlohmann::json()},
                    {"dateCreated", entry.created_at},
                    {"performedBy", {{"name", entry.user_name}, {"email", entry.user_email}}}});
  }
  return list;
}

// Reads one record after another and stops at the first failure. A record that is not found is no
// failure: its optional stays empty and is shown as null. The row is taken by value because it is
// moved into the view at the end.
Result<ContractView> contract_view(ContractStore& store, Storage& storage, ContractRow row) {
  ContractView view;
  SettingsStore settings(storage);
  // A setting of another project or organisation is never shown through a contract.
  const auto own = [&](const std::optional<SettingEntry>& entry) {
    // An entry without a project_id belongs to the whole organisation and is accepted for each of
    // its projects. For a row in project P1, an entry of the same organisation with no project or
    // with P1 passes, and one with P2 leaves the field empty. Names::setting in the routes applies
    // the same rule, so both must change together.
    return entry && entry->organisation_id == row.organisation_id &&
           (!entry->project_id || *entry->project_id == row.project_id);
  };
  if (row.contract_type_id) {
    auto found = settings.find_entry(*row.contract_type_id);
    if (!found) {
      return found.error();
    }
    if (own(*found)) {
      view.contract_type = std::move(*found);
    }
  }
  if (row.contract_status_id) {
    auto found = settings.find_entry(*row.contract_status_id);
    if (!found) {
      return found.error();
    }
    if (own(*found)) {
      view.contract_status = std::move(*found);
    }
  }
  // The contracted organisation is normally not the row's own organisation, so the `own` test is
  // not applied to it.
  if (row.contracted_organisation_id) {
    auto found = storage.find_organisation(*row.contracted_organisation_id);
    if (!found) {
      return found.error();
    }
    view.contracted_organisation = std::move(*found);
  }
  if (row.created_by) {
    auto found = storage.find_user(*row.created_by);
    if (!found) {
      return found.error();
    }
    view.created_by = std::move(*found);
  }
  auto compliance = store.list_compliance(row.id);
  if (!compliance) {
    return compliance.error();
  }
  for (const ComplianceRequirementRow& requirement : *compliance) {
    view.compliance_type_ids.push_back(requirement.compliance_type_id);
  }
  // Must stay last: `own` captures the row by reference, and the lookups above read its ids, which
  // would be gone after the move.
  view.row = std::move(row);
  return view;
}

// The caller computes `sight` beforehand, and an invisible contract is answered without reading
// the store. An empty optional inside a successful Result means "nothing to show"; an error means
// a read failed, so callers must test the two separately.
Result<std::optional<nlohmann::json>> load_contract_json(ContractStore& store, Storage& storage,
                                                         const std::string& project_id,
                                                         const std::string& contract_id,
                                                         const ContractSight& sight) {
  if (!sight.visible) {
    return std::optional<nlohmann::json>();
  }
  auto row = store.find(project_id, contract_id);
  if (!row) {
    return row.error();
  }
  if (!*row) {
    return std::optional<nlohmann::json>();
  }
  // The first dereference opens the Result and the second the optional row, both checked above.
  // The row is not used again, so it can be moved.
  auto view = contract_view(store, storage, std::move(**row));
  if (!view) {
    return view.error();
  }
  return std::optional<nlohmann::json>(contract_json(*view, sight.financials));
}

}  // namespace ostrel::service
