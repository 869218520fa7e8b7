/*
 * Fills a demo project with a head contract for a newly added client and up to five subcontracts
 * taken from a constant table. Each contract begins as a common seed from base_seed, gets its own
 * dates, status and contacts, has its lines turned into section and item rows by schedule, and is
 * then handed to the context's writer. Dates are offsets from context.today, so they move with the
 * set-up day. The sample companies and their contacts must already be in the context, because the
 * subcontracts find them by index.
 */
#include "contracts/contract_demo.hpp"

#include <array>

#include "core/random_ids.hpp"

namespace ostrel::service {

namespace {

// One priced line of a sample schedule. A null description marks an unused slot, which schedule
// skips.
struct Line {
  const char* section;  // a new section starts when this is set
  const char* description;
  double quantity;
  const char* unit;
  double rate;
  const char* budget_code;
};

// A row of the subcontract table. The company index picks both the organisation and its contact
// person, so those two lists have to run in the same order.
struct SampleContract {
  std::size_t company;  // index into the sample subcontractors
  const char* title;
  const char* status;
  int start_offset;  // days from the set-up day
  // Also counted from the set-up day, not from the start: offsets of -80 and 300 give a contract
  // that spans 380 days.
  int completion_offset;
  bool executed;
  // The array has six slots for every contract, so shorter schedules are padded with null lines at
  // the end.
  std::array<Line, 6> lines;
};

// seed_contracts gives extra data to the entries with company 0 and company 2, so renumbering the
// companies here moves those extras to another contract.
constexpr std::array<SampleContract, 5> kSubcontracts = {{
    {0,
     "Structural Concrete Works",
     "Active",
     -80,
     300,
     true,
     {{{"Basement", "Basement slab pour", 850, "m3", 310, "04.02.SUB"},
       {nullptr, "Basement walls and columns", 420, "m3", 395, "04.03.SUB"},
       {nullptr, "Formwork to basement", 2600, "m2", 68, "04.04.SUB"},
       {"Superstructure", "Transfer slab", 640, "m3", 345, "04.02.SUB"},
       {nullptr, "Typical floor slabs", 3900, "m3", 298, "04.02.SUB"},
       {nullptr, "Reinforcement supply and fix", 780, "t", 2150, "04.05.SUB"}}}},
    {1,
     "Electrical Services Installation",
     "Executed",
     -40,
     380,
     true,
     {{{"Rough-in", "Main switchboard and submains", 1, "item", 186000, "12.SUB"},
       {nullptr, "Apartment rough-in", 96, "unit", 4850, "12.SUB"},
       {"Fit-off", "Lighting and power fit-off", 96, "unit", 3100, "12.SUB"},
       {nullptr, "Communications and security", 1, "item", 74500, "12.SUB"},
       {nullptr, "Testing and commissioning", 1, "item", 22000, "12.SUB"},
       {nullptr, nullptr, 0, nullptr, 0, nullptr}}}},
    {2,
     "Hydraulic Services",
     "Pending Approval",
     14,
     400,
     false,
     {{{"Drainage", "In-ground sewer and stormwater", 1, "item", 96500, "13.SUB"},
       {nullptr, "Basement pump-out system", 1, "item", 38800, "13.SUB"},
       {"Services", "Apartment plumbing rough-in", 96, "unit", 3650, "13.SUB"},
       {nullptr, "Hot water plant", 1, "item", 64200, "13.SUB"},
       {nullptr, nullptr, 0, nullptr, 0, nullptr},
       {nullptr, nullptr, 0, nullptr, 0, nullptr}}}},
    {3,
     "Scaffolding and Edge Protection",
     "Active",
     -70,
     260,
     true,
     {{{"Hire", "Perimeter scaffold erection", 4200, "m2", 24, "01.03.SUB"},
       {nullptr, "Weekly hire", 40, "week", 5200, "01.03.SUB"},
       {nullptr, "Edge protection to slabs", 1800, "m", 31, "01.03.SUB"},
       {nullptr, "Dismantle and remove", 4200, "m2", 9.5, "01.03.SUB"},
       {nullptr, nullptr, 0, nullptr, 0, nullptr},
       {nullptr, nullptr, 0, nullptr, 0, nullptr}}}},
    {4,
     "Structural Steel Supply and Erection",
     "Draft",
     30,
     210,
     false,
     {{{"Steel", "Roof plant platform steel", 38, "t", 7400, "05.01.SUB"},
       {nullptr, "Awning and canopy steel", 22, "t", 8100, "05.01.SUB"},
       {nullptr, "Erection", 60, "t", 1650, "05.02.SUB"},
       {nullptr, nullptr, 0, nullptr, 0, nullptr},
       {nullptr, nullptr, 0, nullptr, 0, nullptr},
       {nullptr, nullptr, 0, nullptr, 0, nullptr}}}},
}};

// Flattens the lines into rows in reading order, with each section row placed before its items.
// Items point to their section through parent_id, which is why ids are made here rather than left
// for later.
std::vector<ContractScheduleItemRow> schedule(const std::array<Line, 6>& lines) {
  std::vector<ContractScheduleItemRow> items;
  std::string section_id;
  int section_number = 0;
  int item_number = 0;
  for (const Line& line : lines) {
    // Padding is skipped before any counter moves, so it leaves no gap in the numbering.
    if (line.description == nullptr) {
      continue;
    }
    // A line that names a section yields two rows, the section and then its own item. "Transfer
    // slab" opens the second section of the concrete contract, so it produces section "2" followed
    // by item "2.1".
    if (line.section != nullptr) {
      ContractScheduleItemRow section;
      section.id = random_id();
      section.type = "section";
      section.item_number = std::to_string(++section_number);
      section.description = line.section;
      section.sort_order = section_number;
      // The id is copied before the row is moved into the list, since the items that follow still
      // need it.
      section_id = section.id;
      item_number = 0;
      items.push_back(std::move(section));
    }
    ContractScheduleItemRow item;
    item.id = random_id();
    item.type = "item";
    // Items that come before any section have no parent and sit at level 0; those under a section
    // sit at level 1.
    item.parent_id = section_id.empty() ? std::nullopt : std::optional(section_id);
    item.level = section_id.empty() ? 0 : 1;
    item.item_number = std::to_string(section_number) + "." + std::to_string(++item_number);
    item.description = line.description;
    // Restarts at 1 in each section, so it orders items among their siblings and not across the
    // whole schedule.
    item.sort_order = item_number;
    item.quantity = line.quantity;
    item.rate = line.rate;
    item.unit_of_measure = line.unit;
    item.budget_code = line.budget_code;
    items.push_back(std::move(item));
  }
  return items;
}

// Holds the values the demo contracts share, together with the creation event. Callers change what
// differs afterwards, as the head contract does with its payment terms and warranty.
ContractSeed base_seed(const DemoContext& context, const std::string& organisation_id,
                       const std::string& title) {
  ContractSeed seed;
  ContractRow& row = seed.contract.row;
  row.organisation_id = context.organisation_id;
  row.project_id = context.project_id;
  row.title = title;
  row.contracted_organisation_id = organisation_id;
  // Retention figures are kept as decimal text, the same form in which retention_form delivers
  // them.
  row.retention_initial_rate = "10";
  row.retention_max_value = "5";
  row.retention_release_trigger_min_approval = "90";
  row.retention_release_trigger_initial_release_amount = "50";
  row.payment_terms_days = 30;
  row.warranty_period_months = 12;
  row.claim_starting_number = 1;
  row.created_by = context.user.id;
  seed.contract.event.event_type = "contract.details.updated";
  seed.contract.event.payload = {{"action", "created"}};
  seed.contract.event.user_id = context.user.id;
  // Without a first name the event shows the email address, so the user name does not start with a
  // blank.
  seed.contract.event.user_name = context.user.first_name.empty()
                                      ? context.user.email
                                      : context.user.first_name + " " + context.user.last_name;
  return seed;
}

struct Client {
  std::string organisation_id;
  std::string contact_user_id;
};

// The order matters: the person is created with the organisation's id, and the membership needs
// the ids of both. The first error ends the work and is passed on.
Result<Client> add_client(DemoContext& context) {
  NewOrganisation organisation;
  organisation.name = "Harbour Foreshore Developments Pty Ltd";
  organisation.description = "Developer of the Harbour Tower residential project.";
  organisation.discipline = "Client";
  organisation.business_number = "27 614 390 557";
  organisation.phone = "02 9555 0127";
  organisation.email = "projects@harbourforeshore.harbour-demo.example";
  auto created = add_sample_company(context, std::move(organisation));
  if (!created) {
    return created.error();
  }
  auto user = create_sample_person(context, "Eleanor", "Whitfield", "Development Manager",
                                   created->id, context.sample_suffix);
  if (!user) {
    return user.error();
  }
  if (auto member = context.writer.put_organisation_member_as(created->id, user->id,
                                                              TemplateKind::administrator);
      !member) {
    return member.error();
  }
  return Client{created->id, user->id};
}

}  // namespace

// Creates the client first because the head contract refers to its organisation and contact. Any
// failed write stops the seeding and returns that error.
Result<void> seed_contracts(DemoContext& context) {
  const std::vector<Organisation>& companies = context.directory_companies;
  const std::vector<User>& contacts = context.company_contacts;
  auto client = add_client(context);
  if (!client) {
    return client.error();
  }
  const std::string& client_id = client->organisation_id;

  ContractSeed head = base_seed(context, client_id, "Harbour Tower Main Works Head Contract");
  // A reference into head, so the changes below reach the seed that create_contract receives.
  ContractRow& head_row = head.contract.row;
  head_row.classification = "revenue";
  head_row.description = "Design and construct of the Harbour Tower residential building.";
  head_row.start_date = shifted_date(context.today, -90);
  // Signed five days before the start on day -90.
  head_row.execution_date = shifted_date(context.today, -95);
  head_row.estimated_completion_date = shifted_date(context.today, 455);
  head_row.retention_basis = "bank_guarantee";
  // Replaces the 30 days and 12 months set by base_seed.
  head_row.payment_terms_days = 15;
  head_row.warranty_period_months = 24;
  head.type_prefix = "HC";
  head.status_name = "Executed";
  head.contact_user_ids = {client->contact_user_id};
  head.contract.items = schedule(
      {{{"Preliminaries", "Site establishment and management", 1, "item", 2850000, "01.01.OTH"},
        {"Structure", "Substructure and superstructure", 1, "item", 18400000, "04.OTH"},
        {"Envelope", "Facade and roofing", 1, "item", 7900000, "08.OTH"},
        {"Services", "Building services", 1, "item", 11200000, "12.OTH"},
        {"Finishes", "Fit-out and finishes", 1, "item", 9650000, "10.OTH"},
        {nullptr, nullptr, 0, nullptr, 0, nullptr}}});
  if (auto made = context.writer.create_contract(head); !made) {
    return made.error();
  }

  for (const SampleContract& sample : kSubcontracts) {
    // A sample without both a company and a contact is left out instead of failing the set-up.
    // With three companies and three contacts, only the entries for 0, 1 and 2 are created.
    if (sample.company >= companies.size() || sample.company >= contacts.size()) {
      continue;
    }
    ContractSeed seed = base_seed(context, companies[sample.company].id, sample.title);
    ContractRow& row = seed.contract.row;
    row.start_date = shifted_date(context.today, sample.start_offset);
    row.estimated_completion_date = shifted_date(context.today, sample.completion_offset);
    // Execution falls a week before the start, so a start of -80 gives -87. Unexecuted contracts
    // keep the date unset.
    if (sample.executed) {
      row.execution_date = shifted_date(context.today, sample.start_offset - 7);
    }
    seed.type_prefix = "SC";
    seed.status_name = sample.status;
    seed.contact_user_ids = {contacts[sample.company].id};
    seed.compliance_names = {"Public Liability Insurance", "Workers Compensation Insurance",
                             "Subcontractor's Statement"};
    seed.contract.items = schedule(sample.lines);
    if (sample.company == 0) {
      // The concrete subcontract has the history: claims, variations and a partner's access.
      row.cross_organisation_access_enabled = true;
      PolicyFlags policy;
      // The check at the top of the loop has already proved that index 0 exists.
      policy.organisation_id = companies[0].id;
      policy.can_view_financials = true;
      policy.can_submit_claims = true;
      seed.policies.push_back(policy);
      seed.claims.push_back({"", 1, "approved", 412500, 41250, shifted_date(context.today, -35)});
      seed.claims.push_back({"", 2, "submitted", 286400, 28640, shifted_date(context.today, -3)});
      seed.variations.push_back(
          {"", "VAR-001", "Additional basement waterproofing", 18750, "approved"});
      // Omitted work carries a negative amount, so the demo shows a variation that lowers the
      // contract value.
      seed.variations.push_back({"", "VAR-002", "Omit podium planter walls", -1500, "approved"});
      seed.variations.push_back({"", "VAR-003", "Thickened slab at plant room", 9200, "draft"});
    }
    // The hydraulic contract is the one marked private, so the demo also covers restricted
    // contracts.
    if (sample.company == 2) {
      row.is_private = true;
    }
    if (auto made = context.writer.create_contract(seed); !made) {
      return made.error();
    }
  }
  return {};
}

}  // namespace ostrel::service
