/*
 * Holds one row of wording for each kind of flat list and builds the reply messages from it. Each
 * message function looks up its row through kind_texts and joins the row's words to a fixed
 * ending, so a wording changes in one place for all replies. The views point at string literals,
 * and the functions return strings of their own.
 */
#include "commercial_settings/setting_kinds.hpp"

#include <array>

namespace ostrel::service {

namespace {

// Rows are found by their kind, not by position, so their order is free apart from the last one,
// which is also the fallback of kind_texts.
constexpr std::array<KindTexts, 7> kKinds = {{
    {SettingKind::cost_type, "Cost type", "costType", "costTypes", "cost types", "costTypeId",
     "for project"},
    {SettingKind::contract_type, "Contract type", "contractType", "contractTypes", "contract types",
     "contractTypeId", "for this project"},
    {SettingKind::contract_status, "Contract status", "contractStatus", "contractStatuses",
     "contract statuses", "contractStatusId", "for this project"},
    {SettingKind::tax_rate, "Tax rate", "taxRate", "taxRates", "tax rates", "taxRateId",
     "for this project"},
    {SettingKind::compliance_type, "Compliance document type", "complianceType", "complianceTypes",
     "compliance document types", "complianceDocumentTypeId", "for this project"},
    {SettingKind::procurement_status, "Procurement status", "status", "statuses",
     "procurement statuses", "statusId", "for this project"},
    {SettingKind::procurement_category, "Procurement category", "category", "categories",
     "procurement categories", "categoryId", "for this project"},
}};

// A string_view has no + with another string_view, so both sides are copied into strings first.
std::string joined(std::string_view a, std::string_view b) {
  return std::string(a) + std::string(b);
}

}  // namespace

const KindTexts& kind_texts(SettingKind kind) {
  for (const KindTexts& texts : kKinds) {
    if (texts.kind == kind) {
      return texts;
    }
  }
  // Reached only by a kind that has no row; it then reads as a procurement category.
  return kKinds.back();
}

std::string added_text(SettingKind kind) {
  return joined(kind_texts(kind).singular, " added successfully");
}

std::string updated_text(SettingKind kind) {
  return joined(kind_texts(kind).singular, " updated successfully");
}

std::string deleted_text(SettingKind kind) {
  return joined(kind_texts(kind).singular, " deleted successfully");
}

std::string not_found_text(SettingKind kind) {
  return joined(kind_texts(kind).singular, " not found");
}

std::string defaults_text(SettingKind kind) {
  return "Default " + std::string(kind_texts(kind).plural) + " created successfully";
}

// For a tax rate and false this gives "Tax rate deactivated for this project"; a cost type ends in
// "for project" instead.
std::string activation_text(SettingKind kind, bool active) {
  const KindTexts& texts = kind_texts(kind);
  return std::string(texts.singular) + (active ? " activated " : " deactivated ") +
         std::string(texts.in_project);
}

}  // namespace ostrel::service
