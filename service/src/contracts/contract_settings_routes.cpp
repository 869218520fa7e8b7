// A contract's settings tab: its page data and every action it posts. Only the host side holding
// `can_edit_contracts` reaches them; a partner is told which host-only change it tried.

#include "contracts/contract_settings_routes.hpp"

#include <algorithm>
#include <functional>
#include <map>

#include "commercial_settings/active_settings.hpp"
#include "commercial_settings/settings_json.hpp"
#include "commercial_settings/workflow_link.hpp"
#include "contracts/contract_deletion.hpp"
#include "contracts/contract_forms.hpp"
#include "contracts/contract_json.hpp"
#include "contracts/contract_settings_common.hpp"
#include "storage/contract_settings_store.hpp"
#include "storage/contract_store.hpp"
#include "storage/storage.hpp"

namespace ostrel::service {

namespace {

// The object of each "Only the host organisation can ..." refusal.
constexpr std::string_view kHostDetails = "update contract details";
constexpr std::string_view kHostDates = "update contract dates";
constexpr std::string_view kHostRetention = "update retention settings";
constexpr std::string_view kHostPolicies = "update policies";
constexpr std::string_view kHostCompliance = "modify compliance requirements";
constexpr std::string_view kHostTemplates = "update workflow templates";
// This wording serves two purposes: it refuses a partner the settings page itself, and it also
// covers the flag and contact actions, which have no phrase of their own.
constexpr std::string_view kHostSettings = "update these settings";

// Retention, flag, contact, compliance and template changes share this one event name, so the
// "action" detail in the event is what tells them apart. Details, dates and policy changes log
// under names of their own.
constexpr std::string_view kSettingsUpdated = "contract.settings.updated";

// These three values are compared with a template's template_type, both when the page lists its
// options and when a chosen template is saved. Using the same constants on both sides keeps each
// list in step with what its action accepts.
constexpr std::string_view kTemplateExecution = "contract_execution";
constexpr std::string_view kTemplateClaim = "progress_claim";
constexpr std::string_view kTemplateVariation = "variation";

// What a handler needs for one posted action. The references point at objects owned by the request
// and by settings_action's stack frame, so an ActionCall must not outlive that call. The handlers
// write contract settings through the store.
struct ActionCall {
  const ContractSettingsRoutesDeps& deps;
  RequestContext& context;
  SeenContract& seen;
  ContractSettingsStore store;
};

// ---- page data ----------------------------------------------------------------------------

nlohmann::json template_options(const std::vector<WorkflowTemplate>& templates,
                                std::string_view type) {
  // Starting from an explicit array makes a type without templates come out as [] and not as null.
  nlohmann::json options = nlohmann::json::array();
  for (const WorkflowTemplate& found : templates) {
    if (found.template_type == type) {
      // A template that carries a project id is labelled as the project's own; one without is
      // labelled as the organisation's, so two templates with the same name can be told apart.
      options.push_back({{"id", found.id},
                         {"name", found.name},
                         {"source", found.project_id ? "project" : "organisation"}});
    }
  }
  return options;
}

// Keeps the key in the JSON with an explicit null when nothing is set. An empty string is still a
// value and stays "".
nlohmann::json or_null(const std::optional<std::string>& value) {
  return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

// The organisations of the project's directory a contract may be with (not the host itself).
Result<std::vector<Organisation>> contract_organisations(Storage& storage, const Project& project) {
  // Both the page's organisation list and the check on a changed contracted organisation use this
  // function, so the form offers the same set that the save accepts.
  auto listed = storage.list_project_organisations(project.id);
  if (!listed) {
    return listed.error();
  }
  std::vector<Organisation> organisations;
  for (const ProjectOrganisation& entry : *listed) {
    // The host's own organisation can be in the directory too. For a project of organisation A
    // whose directory holds A, B and C, the result is B and C.
    if (entry.organisation.id != project.organisation_id) {
      organisations.push_back(entry.organisation);
    }
  }
  return organisations;
}

// Finds the contract as this viewer may see it, applies the two access checks, then reads
// everything the tab shows before building any JSON. A failed read therefore ends in an error
// reply, and a half-filled page is never sent.
Reply settings_page(const ContractSettingsRoutesDeps& deps, RequestContext& context) {
  auto seen_step = seen_contract(deps, context);
  if (auto* refused = std::get_if<Reply>(&seen_step)) {
    return std::move(*refused);
  }
  SeenContract& seen = std::get<SeenContract>(seen_step);
  // The host check comes before the edit right, so a partner hears that the page is for the host,
  // while a host member without the edit right gets the plain permission refusal.
  if (!seen.viewer.is_host) {
    return failure(403, "Only the host organisation can " + std::string(kHostSettings));
  }
  if (!seen.viewer.can_edit) {
    return failure(403, text::kNoPermission);
  }
  const Project& project = *context.project;
  ContractStore contracts(deps.storage);
  // One read supplies the compliance names, contract types, statuses and workflow templates used
  // further down, so these lists all come from the same result.
  auto settings = active_contract_settings(deps.storage, project);
  if (!settings) {
    return contract_settings_error(deps, "reading active settings", settings.error());
  }
  auto view = contract_view(contracts, deps.storage, seen.row);
  if (!view) {
    return contract_settings_error(deps, "reading a contract", view.error());
  }
  // These four reads all run before their results are checked. If several fail, the first in the
  // order policies, contacts, requirements, organisations is the one reported.
  auto policies = contracts.list_policies(seen.row.id);
  auto contacts = contracts.list_contacts(seen.row.id);
  auto requirements = contracts.list_compliance(seen.row.id);
  auto organisations = contract_organisations(deps.storage, project);
  if (!policies || !contacts || !requirements || !organisations) {
    const Error& error = !policies       ? policies.error()
                         : !contacts     ? contacts.error()
                         : !requirements ? requirements.error()
                                         : organisations.error();
    return contract_settings_error(deps, "reading contract settings", error);
  }

  // Requirements hold only a type id, so their names are looked up here. The map is built from the
  // active settings, and emplace keeps the first name if an id came twice.
  std::map<std::string, std::string> compliance_names;
  for (const SettingEntry& type : settings->compliance_types) {
    compliance_names.emplace(type.id, type.name);
  }
  nlohmann::json policy_list = nlohmann::json::array();
  for (const PolicyFlags& policy : *policies) {
    // The id is what update-policy expects back as policyId, and the four can... keys are the
    // names it accepts as field. Renaming one here without its entry in kFields would break that
    // switch on the page.
    policy_list.push_back({{"id", policy.id},
                           {"organisationId", policy.organisation_id},
                           {"organisationName", policy.organisation_name},
                           {"canViewFinancials", policy.can_view_financials},
                           {"canSubmitClaims", policy.can_submit_claims},
                           {"canSubmitVariations", policy.can_submit_variations},
                           {"canManageAttachments", policy.can_manage_attachments}});
  }
  nlohmann::json requirement_list = nlohmann::json::array();
  for (const ComplianceRequirementRow& requirement : *requirements) {
    // A requirement can name a type that is not among the active ones. It is still listed, with an
    // empty name, so the host can see it and remove it by its id.
    auto name = compliance_names.find(requirement.compliance_type_id);
    requirement_list.push_back(
        {{"id", requirement.id},
         {"complianceTypeId", requirement.compliance_type_id},
         {"name", name != compliance_names.end() ? name->second : std::string()}});
  }
  nlohmann::json contact_list = nlohmann::json::array();
  for (const ContractContactRow& contact : *contacts) {
    // Three different ids travel here: id is the contact row and goes back as contactId on
    // removal, organisationUserId is the membership that add-contact takes, and userId is the
    // person.
    contact_list.push_back({{"id", contact.id},
                            {"organisationUserId", contact.organisation_member_id},
                            {"userId", contact.user_id},
                            {"firstName", contact.first_name},
                            {"lastName", contact.last_name},
                            {"email", contact.email}});
  }
  nlohmann::json types = nlohmann::json::array();
  for (const SettingEntry& type : settings->contract_types) {
    // Types carry their prefix and statuses their style, which is why these two lists are built by
    // hand while the compliance types go through entries_json.
    types.push_back({{"id", type.id}, {"name", type.name}, {"contractTypePrefix", type.prefix}});
  }
  nlohmann::json statuses = nlohmann::json::array();
  for (const SettingEntry& status : settings->contract_statuses) {
    statuses.push_back(
        {{"id", status.id}, {"name", status.name}, {"contractStatusStyle", status.style}});
  }
  nlohmann::json organisation_list = nlohmann::json::array();
  for (const Organisation& organisation : *organisations) {
    organisation_list.push_back(directory_organisation_json(organisation));
  }
  const ContractRow& row = seen.row;
  const std::vector<WorkflowTemplate>& templates = settings->workflow_templates;
  // isHost can be a plain true because any other viewer was turned away above. The three
  // current... ids are null when the contract has no template in that slot, and each belongs to
  // the option list of the same kind.
  return success(
      {{"contract", contract_json(*view, true)},
       {"isHost", true},
       {"retention", contract_retention_json(row)},
       {"policies", std::move(policy_list)},
       {"complianceRequirements", std::move(requirement_list)},
       {"complianceTypes", entries_json(settings->compliance_types)},
       {"contractContacts", std::move(contact_list)},
       {"contractTypes", std::move(types)},
       {"contractStatuses", std::move(statuses)},
       {"organisations", std::move(organisation_list)},
       {"progressClaimWorkflowTemplates", template_options(templates, kTemplateClaim)},
       {"executionWorkflowTemplates", template_options(templates, kTemplateExecution)},
       {"variationWorkflowTemplates", template_options(templates, kTemplateVariation)},
       {"currentClaimWorkflowTemplateId", or_null(row.claim_workflow_template_id)},
       {"currentVariationWorkflowTemplateId", or_null(row.variation_workflow_template_id)},
       {"currentExecutionWorkflowTemplateId", or_null(row.execution_workflow_template_id)}});
}

// ---- actions ------------------------------------------------------------------------------

bool has_entry(const std::vector<SettingEntry>& entries, const std::string& id) {
  // Compares ids exactly and answers false for an empty list, so a project with no active entries
  // accepts no new choice.
  return std::any_of(entries.begin(), entries.end(),
                     [&](const SettingEntry& entry) { return entry.id == id; });
}

// The overview fields a details change touched, by their wire names.
nlohmann::json changed_fields(const ContractRow& before, const ContractRow& after) {
  // Compares the row before and after the form was applied, so a field that was sent with its old
  // value is not listed. Changing the title from "A" to "B" and resending the same notes gives
  // ["title"]. A new field in the details form needs a line here, or its changes go missing from
  // the event.
  nlohmann::json names = nlohmann::json::array();
  // For optional fields, going from unset to a value, or back to unset, counts as a change just
  // like a different value does.
  const auto note = [&](const char* name, bool changed) {
    if (changed) {
      names.push_back(name);
    }
  };
  note("title", before.title != after.title);
  note("contractNumber", before.contract_number != after.contract_number);
  note("description", before.description != after.description);
  note("contractTypeId", before.contract_type_id != after.contract_type_id);
  note("contractStatusId", before.contract_status_id != after.contract_status_id);
  note("contractedOrganisationId",
       before.contracted_organisation_id != after.contracted_organisation_id);
  note("contractClassification", before.classification != after.classification);
  note("contractCurrency", before.currency != after.currency);
  note("progressClaimFrequency", before.progress_claim_frequency != after.progress_claim_frequency);
  note("paymentTermsDays", before.payment_terms_days != after.payment_terms_days);
  note("paymentTerms", before.payment_terms != after.payment_terms);
  note("warrantyPeriodMonths", before.warranty_period_months != after.warranty_period_months);
  note("claimStartingNumber", before.claim_starting_number != after.claim_starting_number);
  note("notes", before.notes != after.notes);
  return names;
}

// Fills the gaps in a partial body, validates it as a whole form, applies it to a copy of the row,
// checks the choices that changed and then hands the row and its event to the store. Every refusal
// up to that point leaves the contract untouched.
Reply update_details(ActionCall& call) {
  const ContractRow& before = call.seen.row;
  // The required fields keep their stored values unless the body sends new ones; everything
  // else changes only when sent. The contract's value is the service's own sum and is never
  // taken from the form.
  nlohmann::json body = call.context.body;
  body.erase("totalContractValue");
  // The action name only selected this handler and is not a contract field. The erase works on the
  // copy, so the request's own body keeps it.
  body.erase("action");
  const std::pair<const char*, std::optional<std::string>> kept[] = {
      {"title", before.title},
      {"contractTypeId", before.contract_type_id},
      {"contractStatusId", before.contract_status_id},
      {"contractedOrganisationId", before.contracted_organisation_id},
  };
  // A body of {"notes": "x"} for a contract titled "Roof" reaches the form with title "Roof" and
  // the stored type, status and organisation added. A key sent as null counts as sent, so it is
  // not filled in and the form gets to judge it.
  for (const auto& [key, value] : kept) {
    if (!body.contains(key)) {
      body[key] = value ? nlohmann::json(*value) : nlohmann::json(nullptr);
    }
  }
  auto form = contract_details_form(body);
  if (auto* problem = std::get_if<std::string>(&form)) {
    return failure(400, *problem);
  }
  // The original row must stay unchanged, because both the checks on changed choices and the
  // event's field list compare against it.
  ContractRow after = before;
  apply_details(std::get<ContractDetailsForm>(form), after);

  // A changed choice must be one the project may use now; one kept as it was stays valid even
  // if the project has since switched it off.
  auto settings = active_contract_settings(call.deps.storage, *call.context.project);
  if (!settings) {
    return contract_settings_error(call.deps, "reading active settings", settings.error());
  }
  // An unchanged type skips the lookup entirely. A changed one must be among the active types, and
  // clearing a type that was set is a change too, refused with the same text.
  if (after.contract_type_id != before.contract_type_id &&
      (!after.contract_type_id || !has_entry(settings->contract_types, *after.contract_type_id))) {
    return failure(400, contract_text::kSelectType);
  }
  if (after.contract_status_id != before.contract_status_id &&
      (!after.contract_status_id ||
       !has_entry(settings->contract_statuses, *after.contract_status_id))) {
    return failure(400, contract_text::kSelectStatus);
  }
  // The directory is read only when the organisation changed, so other edits need no extra query
  // and still work after the stored organisation has left the directory.
  if (after.contracted_organisation_id != before.contracted_organisation_id) {
    auto organisations = contract_organisations(call.deps.storage, *call.context.project);
    if (!organisations) {
      return contract_settings_error(call.deps, "listing organisations", organisations.error());
    }
    // The null test has to come first, since the search reads the id inside the optional. Clearing
    // the organisation thus ends as not listed.
    const bool listed =
        after.contracted_organisation_id &&
        std::any_of(organisations->begin(), organisations->end(), [&](const Organisation& o) {
          return o.id == *after.contracted_organisation_id;
        });
    if (!listed) {
      return failure(400, contract_text::kSelectOrganisation);
    }
  }
  // The list may be empty when the body changed nothing. The write still goes ahead, and the event
  // then carries an empty changedFields.
  nlohmann::json fields = changed_fields(before, after);
  auto written = call.store.update_details(
      after, contract_event(call.context, after.id, "contract.details.updated",
                            {{"action", "updated"}, {"changedFields", std::move(fields)}}));
  if (!written) {
    return contract_settings_error(call.deps, "updating contract details", written.error());
  }
  // A result that arrived can still mean nothing was saved: a contract number already in use gives
  // 409 and a contract that is gone gives 404. Only done goes on to the success reply.
  switch (*written) {
    case DetailsWrite::number_taken:
      return failure(409, contract_text::kNumberTaken);
    case DetailsWrite::missing:
      return failure(404, contract_text::kContractNotFound);
    case DetailsWrite::done:
      break;
  }
  return success({{"message", "Contract details updated"}});
}

// Works on a copy of the row, so dates that apply_dates leaves alone go back to the store with
// their stored values.
Reply update_dates(ActionCall& call) {
  auto form = contract_dates_form(call.context.body);
  if (auto* problem = std::get_if<std::string>(&form)) {
    return failure(400, *problem);
  }
  ContractRow after = call.seen.row;
  apply_dates(std::get<ContractDatesForm>(form), after);
  // The event records all four dates as they stand after the change, with null for an unset one,
  // and does not say which of them moved.
  auto written = call.store.update_dates(
      after, contract_event(call.context, after.id, "contract.dates.updated",
                            {{"startDate", or_null(after.start_date)},
                             {"contractExecutionDate", or_null(after.execution_date)},
                             {"estimatedCompletionDate", or_null(after.estimated_completion_date)},
                             {"actualCompletionDate", or_null(after.actual_completion_date)}}));
  if (!written) {
    return contract_settings_error(call.deps, "updating contract dates", written.error());
  }
  return success({{"message", "Contract dates updated"}});
}

Reply update_retention(ActionCall& call) {
  auto form = retention_form(call.context.body);
  if (auto* problem = std::get_if<std::string>(&form)) {
    return failure(400, *problem);
  }
  ContractRow after = call.seen.row;
  apply_retention(std::get<RetentionForm>(form), after);
  // The event holds the retention settings in the same JSON shape that the page shows, taken from
  // the row after the form was applied.
  auto written = call.store.update_retention(
      after, contract_event(
                 call.context, after.id, std::string(kSettingsUpdated),
                 {{"action", "update-retention"}, {"retention", contract_retention_json(after)}}));
  if (!written) {
    return contract_settings_error(call.deps, "updating retention", written.error());
  }
  return success({{"message", "Retention configuration updated"}});
}

// Accepts JSON true and false only; a missing key, "true" or 1 gives no value. Callers must test
// whether there is a value before reading it: {"value": false} is a valid answer that happens to
// hold false.
std::optional<bool> body_bool(const nlohmann::json& body, const char* name) {
  const auto found = body.find(name);
  if (found == body.end() || !found->is_boolean()) {
    return std::nullopt;
  }
  return found->get<bool>();
}

// Sets one switch per call. The posted name has to be in kFlags, which turns it into a column
// constant, so text from the body never selects a column directly.
Reply update_flag(ActionCall& call) {
  static const std::map<std::string, ContractFlagColumn, std::less<>> kFlags = {
      {"isPrivate", ContractFlagColumn::is_private},
      {"emailNotificationsEnabled", ContractFlagColumn::email_notifications},
      {"crossOrganisationAccessEnabled", ContractFlagColumn::cross_organisation_access},
      {"allowClaimingUnapprovedVariations",
       ContractFlagColumn::allow_claiming_unapproved_variations},
  };
  // An absent name becomes "", which is not a key in the map, so it ends in the same refusal as an
  // unknown one.
  const std::string flag = body_text(call.context.body, "flag").value_or("");
  const auto column = kFlags.find(flag);
  if (column == kFlags.end()) {
    return failure(400, "Unknown setting");
  }
  const std::optional<bool> value = body_bool(call.context.body, "value");
  if (!value) {
    return failure(400, "value must be true or false");
  }
  const ContractRow& row = call.seen.row;
  // Switching partner access on gives the contracted organisation its policy once; a policy
  // kept from before is left as its last settings made it.
  std::optional<std::string> policy_for;
  // All conditions must hold: the flag is partner access, it is being switched on, and the
  // contract is with an organisation other than the host. In every other case, such as switching
  // access off or making the contract private, policy_for stays empty and the store is asked for
  // no policy.
  if (column->second == ContractFlagColumn::cross_organisation_access && *value &&
      row.contracted_organisation_id &&
      *row.contracted_organisation_id != call.context.project->organisation_id) {
    policy_for = row.contracted_organisation_id;
  }
  auto written = call.store.set_flag(
      row.id, column->second, *value, policy_for,
      contract_event(call.context, row.id, std::string(kSettingsUpdated),
                     {{"action", "update-flags"}, {"flag", flag}, {"value", *value}}));
  if (!written) {
    return contract_settings_error(call.deps, "updating a flag", written.error());
  }
  return success({{"message", "Contract settings updated"}});
}

// Changes one right in one access policy. The field name is translated through kFields as in
// update_flag, and the contract's id goes to the store along with the policy id from the body.
Reply update_policy(ActionCall& call) {
  static const std::map<std::string, PolicyColumn, std::less<>> kFields = {
      {"canViewFinancials", PolicyColumn::view_financials},
      {"canSubmitClaims", PolicyColumn::submit_claims},
      {"canSubmitVariations", PolicyColumn::submit_variations},
      {"canManageAttachments", PolicyColumn::manage_attachments},
  };
  const std::string policy_id = body_text(call.context.body, "policyId").value_or("");
  const std::string field = body_text(call.context.body, "field").value_or("");
  const auto column = kFields.find(field);
  if (column == kFields.end()) {
    return failure(400, "Unknown policy field");
  }
  const std::optional<bool> value = body_bool(call.context.body, "value");
  if (!value) {
    return failure(400, "value must be true or false");
  }
  const ContractRow& row = call.seen.row;
  // Only the variations right depends on partner access; the other three can be set while access
  // is off. The test uses the row read at the start of this request.
  if (column->second == PolicyColumn::submit_variations && !row.cross_organisation_access_enabled) {
    return failure(409, "Enable cross-organisation access first");
  }
  auto written = call.store.update_policy(
      row.id, policy_id, column->second, *value,
      contract_event(call.context, row.id, "contract.policy.updated",
                     {{"policyId", policy_id}, {"field", field}, {"value", *value}}));
  if (!written) {
    return contract_settings_error(call.deps, "updating a policy", written.error());
  }
  // Two levels of result: the outer one tells whether the store call worked, the inner bool
  // whether a policy was there to update. Testing only the outer one would report success for an
  // unknown id.
  if (!*written) {
    return failure(404, "Access policy not found");
  }
  return success({{"message", "Access policy updated"}});
}

// Looks the member up first, because the contact needs both the membership id and the user id, and
// the organisation has to be checked against the contract.
Reply add_contact(ActionCall& call) {
  const ContractRow& row = call.seen.row;
  const std::string member_id = body_text(call.context.body, "organisationUserId").value_or("");
  std::optional<OrganisationUser> member;
  // Without an id the lookup is skipped and member stays empty, which leads to the same refusal as
  // an id that matches nobody.
  if (!member_id.empty()) {
    auto found = call.deps.storage.find_organisation_user(member_id);
    if (!found) {
      return contract_settings_error(call.deps, "finding an organisation user", found.error());
    }
    member = std::move(*found);
  }
  // Contacts are people of the contracted organisation only.
  if (!member || !row.contracted_organisation_id ||
      member->organisation_id != *row.contracted_organisation_id) {
    return failure(400, contract_text::kSelectContact);
  }
  auto added = call.store.add_contact(
      row.id, member->id, member->user.id,
      contract_event(
          call.context, row.id, std::string(kSettingsUpdated),
          {{"action", "add-contact"}, {"userId", member->user.id}, {"email", member->user.email}}));
  if (!added) {
    return contract_settings_error(call.deps, "adding a contact", added.error());
  }
  // The call succeeded but added nothing because the person is already on the list, so this is a
  // conflict and not an error of the service.
  if (!*added) {
    return failure(409, "This person is already a contact");
  }
  return success({{"message", "Contact added"}});
}

// The event is built before the outcome is known and carries just the contact's id, since the
// person's name and email are not read here.
Reply remove_contact(ActionCall& call) {
  const std::string contact_id = body_text(call.context.body, "contactId").value_or("");
  auto removed = call.store.remove_contact(
      call.seen.row.id, contact_id,
      contract_event(call.context, call.seen.row.id, std::string(kSettingsUpdated),
                     {{"action", "remove-contact"}, {"contactId", contact_id}}));
  if (!removed) {
    return contract_settings_error(call.deps, "removing a contact", removed.error());
  }
  if (!*removed) {
    return failure(404, "Contact not found");
  }
  return success({{"message", "Contact removed"}});
}

// Only a type active for this project can be added, while removal asks for no such thing, so a
// requirement whose type was switched off later can still be taken away.
Reply add_compliance(ActionCall& call) {
  const std::string type_id = body_text(call.context.body, "complianceTypeId").value_or("");
  auto types =
      active_entries(call.deps.storage, *call.context.project, SettingKind::compliance_type);
  if (!types) {
    return contract_settings_error(call.deps, "reading compliance types", types.error());
  }
  // The iterator points into types, which must stay alive until the event below has copied the
  // name.
  const auto type = std::find_if(types->begin(), types->end(),
                                 [&](const SettingEntry& entry) { return entry.id == type_id; });
  if (type_id.empty() || type == types->end()) {
    return failure(400, "Please select a compliance type");
  }
  auto added = call.store.add_compliance(
      call.seen.row.id, type_id,
      contract_event(
          call.context, call.seen.row.id, std::string(kSettingsUpdated),
          {{"action", "add-compliance"}, {"complianceTypeId", type_id}, {"name", type->name}}));
  if (!added) {
    return contract_settings_error(call.deps, "adding a compliance requirement", added.error());
  }
  // A false inner value means the contract already has this requirement.
  if (!*added) {
    return failure(409, "This compliance requirement already exists");
  }
  return success({{"message", "Compliance requirement added"}});
}

// Takes the id of the requirement on this contract, not the compliance type's id that
// add_compliance takes.
Reply remove_compliance(ActionCall& call) {
  const std::string requirement_id = body_text(call.context.body, "requirementId").value_or("");
  auto removed = call.store.remove_compliance(
      call.seen.row.id, requirement_id,
      contract_event(call.context, call.seen.row.id, std::string(kSettingsUpdated),
                     {{"action", "remove-compliance"}, {"requirementId", requirement_id}}));
  if (!removed) {
    return contract_settings_error(call.deps, "removing a compliance requirement", removed.error());
  }
  if (!*removed) {
    return failure(404, "Compliance requirement not found");
  }
  return success({{"message", "Compliance requirement removed"}});
}

// The parts in which the three template actions differ. field is both the body key that is read
// and the key in the event. The views refer to literals and constants, so they stay valid for the
// whole run of the program.
struct TemplateAction {
  WorkflowTemplateSlot slot;
  const char* field;
  std::string_view template_type;
  std::string_view message;
};

// Assigns or clears the template in one slot. An empty string clears it, any other id must belong
// to an active template of the slot's type, and no usable text at all is a bad request.
Reply update_template(ActionCall& call, const TemplateAction& action) {
  const std::optional<std::string> given = body_text(call.context.body, action.field);
  if (!given) {
    return failure(400, text::kBadRequest);
  }
  std::optional<std::string> template_id;
  if (!given->empty()) {
    // The search covers only templates of this slot's type, so the id of a variation template
    // posted for the claim slot is answered as not found.
    auto usable = active_workflow_templates_for(call.deps.storage, *call.context.project,
                                                std::string(action.template_type));
    if (!usable) {
      return contract_settings_error(call.deps, "reading workflow templates", usable.error());
    }
    const bool found = std::any_of(usable->begin(), usable->end(),
                                   [&](const WorkflowTemplate& t) { return t.id == *given; });
    if (!found) {
      return failure(400, "Workflow template not found");
    }
    template_id = *given;
  }
  // template_id is still empty when the slot is being cleared, and the event then shows null under
  // the field's name. The action name is read from the body again, where it has already matched a
  // key of settings_actions.
  auto written = call.store.set_workflow_template(
      call.seen.row.id, action.slot, template_id,
      contract_event(call.context, call.seen.row.id, std::string(kSettingsUpdated),
                     {{"action", std::string(body_text(call.context.body, "action").value_or(""))},
                      {action.field, or_null(template_id)}}));
  if (!written) {
    return contract_settings_error(call.deps, "updating a workflow template", written.error());
  }
  return success({{"message", action.message}});
}

// Pairs a handler with its refusal text, so settings_action can do the access check in one place
// before any handler runs.
struct SettingsAction {
  std::string_view host_only;  // the object of the partner refusal
  std::function<Reply(ActionCall&)> run;
};

// The table is built on the first call and shared by later requests, so its handlers must keep no
// state of their own. A new action needs an entry here with the refusal phrase that fits it; the
// handler itself does not check the caller's rights.
const std::map<std::string, SettingsAction, std::less<>>& settings_actions() {
  static const std::map<std::string, SettingsAction, std::less<>> kActions = {
      {"update-details", {kHostDetails, update_details}},
      {"update-dates", {kHostDates, update_dates}},
      {"update-retention", {kHostRetention, update_retention}},
      {"update-flags", {kHostSettings, update_flag}},
      {"update-policy", {kHostPolicies, update_policy}},
      {"add-contact", {kHostSettings, add_contact}},
      {"remove-contact", {kHostSettings, remove_contact}},
      {"add-compliance", {kHostCompliance, add_compliance}},
      {"remove-compliance", {kHostCompliance, remove_compliance}},
      {"update-claim-workflow-template",
       {kHostTemplates,
        [](ActionCall& call) {
          return update_template(
              call, {WorkflowTemplateSlot::claim, "claimWorkflowTemplateId", kTemplateClaim,
                     "Progress claim workflow template updated"});
        }}},
      {"update-variation-workflow-template",
       {kHostTemplates,
        [](ActionCall& call) {
          return update_template(call,
                                 {WorkflowTemplateSlot::variation, "variationWorkflowTemplateId",
                                  kTemplateVariation, "Variation workflow template updated"});
        }}},
      {"update-execution-workflow-template",
       {kHostTemplates,
        [](ActionCall& call) {
          return update_template(
              call, {WorkflowTemplateSlot::execution, "executionWorkflowTemplateId",
                     kTemplateExecution, "Contract execution workflow template updated"});
        }}},
  };
  return kActions;
}

// Finds the contract, picks the handler by the body's action, checks the caller and only then runs
// it. Deletion leaves before the table lookup because it brings its own checks.
Reply settings_action(const ContractSettingsRoutesDeps& deps, RequestContext& context) {
  auto seen_step = seen_contract(deps, context);
  if (auto* refused = std::get_if<Reply>(&seen_step)) {
    return std::move(*refused);
  }
  SeenContract& seen = std::get<SeenContract>(seen_step);
  const std::string action = body_text(context.body, "action").value_or("");
  if (action == "delete-contract") {
    // One rule and one set of texts with DELETE /api/contracts/...: the shared function checks
    // the host side, the delete right and the approved claims and variations itself.
    return delete_contract(deps.storage, deps.log, *context.project, seen.viewer, seen.row.id);
  }
  const auto& actions = settings_actions();
  const auto found = actions.find(action);
  // An unknown name is answered before the host check, since the refusal phrase comes from the
  // table entry and there is none to use.
  if (found == actions.end()) {
    return failure(400, "Unknown action");
  }
  // The handlers rely on this check and do not repeat it, so they must be reached through here.
  if (auto refused = refuse_unless_host_editor(seen, found->second.host_only)) {
    return std::move(*refused);
  }
  ActionCall call{deps, context, seen, ContractSettingsStore(deps.storage)};
  return found->second.run(call);
}

}  // namespace

// The handlers capture deps by value, but its members are references. The caller's struct may go
// away after this call, while the Storage and Log behind it must outlive the routes.
std::vector<Route> contract_settings_routes(const ContractSettingsRoutesDeps& deps) {
  // The view right is only the entry condition for both routes. Editing rights are checked inside
  // the handlers, where the contract and the caller's side are known.
  const PermissionRequirement view{"contracts", "can_view_contracts"};
  std::vector<Route> routes = {
      Route{"GET", "/api/project/{organisationId}/{projectId}/contracts/{contractId}/settings",
            Access::project_member, view, false, BodyKind::none,
            [deps](RequestContext& context) { return settings_page(deps, context); }},
      // Each action checks the host side and its own right, so a partner hears which host-only
      // change it tried rather than a bare permission refusal.
      Route{"POST", "/api/contracts/{organisationId}/{projectId}/{contractId}/settings",
            Access::project_member, view, false, BodyKind::json,
            [deps](RequestContext& context) { return settings_action(deps, context); }},
  };
  // The three functions share one signature, so they can be looped over as pointers. Their routes
  // are moved to the end of this list, and the caller registers the whole group from one vector.
  for (auto* part :
       {contract_attachment_routes, contract_workflow_routes, organisation_users_routes}) {
    for (Route& route : part(deps)) {
      routes.push_back(std::move(route));
    }
  }
  return routes;
}

}  // namespace ostrel::service
