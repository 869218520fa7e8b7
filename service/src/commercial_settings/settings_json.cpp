/*
 * Turns stored settings rows into the JSON the client reads. Entries of different kinds share one
 * base object, and the kind then decides which further keys are added. The list functions call the
 * single-row functions row by row and keep the input order, so sorting is up to the caller. An
 * EntryView goes unchanged to each row and decides whether the activation flag is shown and where
 * a tax rate's default flag comes from.
 */
#include "commercial_settings/settings_json.hpp"

#include "context/context_json.hpp"

namespace ostrel::service {

nlohmann::json rate_json(std::int64_t ten_thousandths) {
  // The remainder test picks the JSON type: 100000 goes out as the integer 10, 125000 as the
  // double 12.5.
  if (ten_thousandths % 10000 == 0) {
    return ten_thousandths / 10000;
  }
  return static_cast<double>(ten_thousandths) / 10000.0;
}

nlohmann::json entry_json(const SettingEntry& entry, const EntryView& view) {
  nlohmann::json json = {{"id", entry.id},
                         {"name", entry.name},
                         {"description", optional_text_json(entry.description)},
                         {"organisationId", entry.organisation_id}};
  // A cost type gets no projectId key at all; the other kinds carry the key whether or not the
  // entry belongs to a project.
  if (entry.kind != SettingKind::cost_type) {
    json["projectId"] = optional_text_json(entry.project_id);
  }
  // There is no default branch, so a kind without a case here would go out with the shared fields
  // alone.
  switch (entry.kind) {
    case SettingKind::cost_type:
      json["code"] = entry.code;
      break;
    case SettingKind::contract_type:
      json["contractTypePrefix"] = entry.prefix;
      break;
    case SettingKind::contract_status:
      json["contractStatusStyle"] = entry.style;
      break;
    case SettingKind::tax_rate:
      json["code"] = entry.code;
      json["rate"] = rate_json(entry.rate_ten_thousandths);
      // Once the outer optional is set, the stored flag is ignored. With "a" inside, only the
      // entry with id "a" is true; with nothing inside, the comparison is false for each rate, so
      // none is shown as the default.
      json["isDefault"] =
          view.default_tax_rate ? *view.default_tax_rate == entry.id : entry.is_default;
      break;
    case SettingKind::compliance_type:
      json["category"] = entry.category;
      json["isRequired"] = entry.is_required;
      json["frequency"] = entry.frequency;
      break;
    case SettingKind::procurement_status:
      json["statusStyle"] = entry.style;
      break;
    case SettingKind::procurement_category:
      break;
  }
  if (view.with_activation) {
    json["isActive"] = entry.is_active;
  }
  return json;
}

nlohmann::json entries_json(const std::vector<SettingEntry>& entries, const EntryView& view) {
  // Starting from array() makes an empty input come out as [] and not as null.
  nlohmann::json list = nlohmann::json::array();
  for (const SettingEntry& entry : entries) {
    list.push_back(entry_json(entry, view));
  }
  return list;
}

nlohmann::json cost_code_json(const CostCode& code, bool with_activation) {
  nlohmann::json json = {{"id", code.id},
                         {"code", code.code},
                         {"name", code.name},
                         {"description", optional_text_json(code.description)},
                         {"parentCostCodeId", optional_text_json(code.parent_id)},
                         {"level", code.level},
                         {"order", code.order},
                         {"organisationId", code.organisation_id}};
  if (with_activation) {
    json["isActive"] = code.is_active;
  }
  return json;
}

nlohmann::json cost_codes_json(const std::vector<CostCode>& codes, bool with_activation) {
  nlohmann::json list = nlohmann::json::array();
  for (const CostCode& code : codes) {
    list.push_back(cost_code_json(code, with_activation));
  }
  return list;
}

nlohmann::json retention_json(const RetentionDefaults& values) {
  return {{"retentionBasis", optional_text_json(values.basis)},
          {"retentionMaxValue", optional_text_json(values.max_value)},
          {"retentionInitialRate", optional_text_json(values.initial_rate)},
          {"retentionVariationBasis", optional_text_json(values.variation_basis)},
          {"retentionVariationMaxValue", optional_text_json(values.variation_max_value)},
          {"retentionVariationInitialRate", optional_text_json(values.variation_initial_rate)},
          {"retentionReleaseTriggerMinApproval", optional_text_json(values.release_min_approval)},
          {"retentionReleaseTriggerInitialReleaseAmount",
           optional_text_json(values.release_initial_amount)}};
}

nlohmann::json retention_json(const std::optional<RetentionDefaults>& values) {
  // A default-built json is null. A stored row whose fields are all unset still gives an object
  // with the eight keys, so the client can tell the two apart.
  return values ? retention_json(*values) : nlohmann::json();
}

}  // namespace ostrel::service
