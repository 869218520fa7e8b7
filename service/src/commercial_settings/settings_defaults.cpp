/*
 * Keeps the starting lists as constant tables and turns them into setting entries on request.
 * default_entries picks the table for a kind, lets entry_of fill the fields that all kinds share,
 * and then sets the fields of that kind on the entry just added. Nothing is stored here: the
 * caller gets entries to write. Cost codes and retention have shapes of their own and come from
 * separate functions.
 */
#include "commercial_settings/settings_defaults.hpp"

#include <array>

namespace ostrel::service {

namespace {

// One shape serves several kinds; default_entries decides which entry field the first value goes
// to.
struct Item {
  std::string_view a;  // code, prefix, style or category, by kind
  std::string_view name;
  std::string_view description;
};

// Sets only what every kind has. Fields such as prefix, style or code stay as SettingEntry makes
// them until default_entries fills them in.
SettingEntry entry_of(SettingKind kind, const std::string& organisation_id,
                      const std::optional<std::string>& project_id, std::string_view name,
                      std::string_view description) {
  SettingEntry entry;
  entry.kind = kind;
  entry.organisation_id = organisation_id;
  entry.project_id = project_id;
  entry.name = std::string(name);
  // An entry without a description keeps the optional unset instead of holding an empty text.
  if (!description.empty()) {
    entry.description = std::string(description);
  }
  return entry;
}

// The array length is part of the type: an extra row without a new count does not compile, but a
// count set too high adds blank entries at the end.
constexpr std::array<Item, 5> kContractTypes = {{
    {"HC", "Head Contract", "The main contract between the client and the builder."},
    {"SC", "Subcontract", "Work let by the builder to a trade contractor."},
    {"SA", "Supply Agreement", "Supply of materials or equipment without installation."},
    {"CA", "Consultancy Agreement", "Design and professional services."},
    {"PO", "Purchase Order", "A one-off order for goods or minor services."},
}};

// The first value becomes the entry's style. It is copied without the check that the entry form
// makes, so a new row must use one of the styles in kStatusStyles.
constexpr std::array<Item, 6> kContractStatuses = {{
    {"secondary", "Draft", "Being prepared; not yet sent for approval."},
    {"warning", "Pending Approval", "Waiting for internal approval."},
    {"default", "Active", "Approved and in progress."},
    {"success", "Executed", "Signed by both parties."},
    {"outline", "Completed", "All work and payments finished."},
    {"destructive", "Cancelled", "Terminated or withdrawn."},
}};

struct Rate {
  std::string_view code;
  std::string_view name;
  // Percent times 10,000, the same unit that rate_field in the forms produces: 10% is 10 * 10000 =
  // 100000.
  std::int64_t ten_thousandths;
  bool is_default;
  std::string_view description;
};

// One row only is marked as the default rate. The two zero rates stay separate rows because their
// codes differ.
constexpr std::array<Rate, 3> kTaxRates = {{
    {"GST", "GST 10%", 100000, true, "Goods and services tax at the standard rate."},
    {"GST-FREE", "GST Free", 0, false, "GST-free supplies."},
    {"INPUT-TAXED", "Input Taxed", 0, false, "Input-taxed supplies."},
}};

// Category and frequency are plain text here, and nothing in this table checks them.
struct Compliance {
  std::string_view name;
  std::string_view category;
  bool required;
  std::string_view frequency;
  std::string_view description;
};

// Categories and frequencies must be words that the entry form accepts, such as "insurance" and
// "per_claim"; otherwise a form sending the stored value back would be refused.
constexpr std::array<Compliance, 6> kComplianceTypes = {{
    {"Public Liability Insurance", "insurance", true, "once",
     "Certificate of currency, usually at least $20 million."},
    {"Workers Compensation Insurance", "insurance", true, "once",
     "Certificate of currency for the state the work is in."},
    {"Professional Indemnity Insurance", "insurance", false, "once",
     "For design and consultancy work."},
    {"Subcontractor's Statement", "declaration", true, "per_claim",
     "Statement that workers, payroll tax and workers compensation are paid for the claim "
     "period."},
    {"Safety Management Plan", "report", true, "once",
     "The subcontractor's work health and safety management plan."},
    {"Trade Licence", "certification", false, "once", "Licence for the licensed trade work."},
}};

// The first value becomes the entry's code, which the form requires for cost types.
constexpr std::array<Item, 5> kCostTypes = {{
    {"LAB", "Labour", "Wages and labour hire."},
    {"MAT", "Materials", "Materials supplied to site."},
    {"PLT", "Plant & Equipment", "Plant and equipment hire or ownership."},
    {"SUB", "Subcontract", "Work let to subcontractors."},
    {"OTH", "Other", "Costs of any other kind."},
}};

// Must have as many rows as kContractStatuses, since default_entries chooses between the two in
// one expression.
constexpr std::array<Item, 6> kProcurementStatuses = {{
    {"secondary", "Draft", "Package being prepared."},
    {"warning", "Out to Tender", "Tenders invited."},
    {"default", "Tender Evaluation", "Tenders being compared."},
    {"outline", "Recommended", "Preferred tenderer recommended for approval."},
    {"success", "Awarded", "Contract awarded."},
    {"destructive", "Cancelled", "Package withdrawn."},
}};

// Categories have no extra field, so default_entries reads only the name and the description of
// these rows.
constexpr std::array<Item, 6> kProcurementCategories = {{
    {"", "Civil Works", "Earthworks, roads and drainage."},
    {"", "Structure", "Concrete, steel and formwork."},
    {"", "Envelope", "Facade, roofing and glazing."},
    {"", "Services", "Mechanical, electrical, hydraulic and fire."},
    {"", "Finishes", "Linings, joinery, floor and wall finishes."},
    {"", "External Works", "Landscaping and external works."},
}};

}  // namespace

// The entries come in table order. Without a project id they are the organisation's templates;
// with one they are that project's own, except for cost types.
std::vector<SettingEntry> default_entries(SettingKind kind, const std::string& organisation_id,
                                          const std::optional<std::string>& project_id) {
  std::vector<SettingEntry> entries;
  // There is no default branch: a kind added to the enum but not here would give an empty list.
  switch (kind) {
    case SettingKind::contract_type:
      for (const Item& item : kContractTypes) {
        entries.push_back(entry_of(kind, organisation_id, project_id, item.name, item.description));
        // Applies to the entry pushed on the line before, so the push has to come first.
        // "Subcontract" gets the prefix "SC".
        entries.back().prefix = std::string(item.a);
      }
      break;
    case SettingKind::contract_status:
    case SettingKind::procurement_status:
      // Both arrays have the type std::array<Item, 6>, so the choice yields a reference to one of
      // them without a copy. With different lengths it would not compile.
      for (const Item& item :
           kind == SettingKind::contract_status ? kContractStatuses : kProcurementStatuses) {
        entries.push_back(entry_of(kind, organisation_id, project_id, item.name, item.description));
        entries.back().style = std::string(item.a);
      }
      break;
    case SettingKind::tax_rate:
      for (const Rate& rate : kTaxRates) {
        entries.push_back(entry_of(kind, organisation_id, project_id, rate.name, rate.description));
        entries.back().code = std::string(rate.code);
        // Copied without conversion, as the table already holds the stored unit.
        entries.back().rate_ten_thousandths = rate.ten_thousandths;
        entries.back().is_default = rate.is_default;
      }
      break;
    case SettingKind::compliance_type:
      for (const Compliance& item : kComplianceTypes) {
        entries.push_back(entry_of(kind, organisation_id, project_id, item.name, item.description));
        entries.back().category = std::string(item.category);
        entries.back().is_required = item.required;
        entries.back().frequency = std::string(item.frequency);
      }
      break;
    case SettingKind::cost_type:
      for (const Item& item : kCostTypes) {
        // Passes no project even when the caller gave one, so cost types always come out as
        // organisation templates.
        entries.push_back(
            entry_of(kind, organisation_id, std::nullopt, item.name, item.description));
        entries.back().code = std::string(item.a);
      }
      break;
    case SettingKind::procurement_category:
      for (const Item& item : kProcurementCategories) {
        entries.push_back(entry_of(kind, organisation_id, project_id, item.name, item.description));
      }
      break;
  }
  return entries;
}

// Built on the first call and shared by all later ones; callers get a const reference and must
// copy the list to change it.
const std::vector<CostCodeTemplate>& default_cost_codes() {
  // Each heading stands before the codes under it, and a dotted code names its heading in the
  // third value: "04.02" belongs to "04", listed above it.
  static const std::vector<CostCodeTemplate> codes = {
      {"01", "Preliminaries", ""},
      {"01.01", "Site Establishment", "01"},
      {"01.02", "Site Management", "01"},
      {"01.03", "Temporary Services", "01"},
      {"02", "Demolition", ""},
      {"02.01", "Demolition Works", "02"},
      {"02.02", "Hazardous Materials Removal", "02"},
      {"03", "Earthworks", ""},
      {"03.01", "Bulk Excavation", "03"},
      {"03.02", "Detailed Excavation", "03"},
      {"03.03", "Retention & Shoring", "03"},
      {"04", "Concrete", ""},
      {"04.01", "Footings", "04"},
      {"04.02", "Slabs", "04"},
      {"04.03", "Columns & Walls", "04"},
      {"04.04", "Formwork", "04"},
      {"04.05", "Reinforcement", "04"},
      {"05", "Structural Steel", ""},
      {"05.01", "Steel Fabrication", "05"},
      {"05.02", "Steel Erection", "05"},
      {"06", "Masonry", ""},
      {"06.01", "Blockwork", "06"},
      {"06.02", "Brickwork", "06"},
      {"07", "Carpentry", ""},
      {"07.01", "Framing", "07"},
      {"07.02", "Joinery", "07"},
      {"08", "Roofing & Cladding", ""},
      {"08.01", "Roofing", "08"},
      {"08.02", "Facade & Cladding", "08"},
      {"09", "Windows & Glazing", ""},
      {"10", "Finishes", ""},
      {"10.01", "Plasterboard & Ceilings", "10"},
      {"10.02", "Tiling", "10"},
      {"10.03", "Painting", "10"},
      {"10.04", "Floor Coverings", "10"},
      {"11", "Mechanical Services", ""},
      {"12", "Electrical Services", ""},
      {"13", "Hydraulic Services", ""},
      {"14", "Fire Services", ""},
      {"15", "Lifts", ""},
      {"16", "External Works & Landscaping", ""},
  };
  return codes;
}

// Values are decimal texts, as parse_retention also returns them. With the basis "percentage" the
// maximum of "5" reads as a percentage; the fields not set here keep what RetentionDefaults gives
// them.
RetentionDefaults default_retention() {
  RetentionDefaults values;
  values.basis = "percentage";
  values.max_value = "5";
  values.initial_rate = "10";
  return values;
}

}  // namespace ostrel::service
