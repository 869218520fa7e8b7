#pragma once

// What each flat list is called: in replies, in the body of its activation call, and in the
// texts people read.

#include <string>
#include <string_view>

#include "storage/settings_rows.hpp"

namespace ostrel::service {

struct KindTexts {
  SettingKind kind;
  std::string_view singular;       // "Contract type"
  std::string_view reply_key;      // "contractType"
  std::string_view list_key;       // "contractTypes"
  std::string_view plural;         // "contract types"
  std::string_view activation_id;  // "contractTypeId"
  std::string_view in_project;     // "for this project"
};

const KindTexts& kind_texts(SettingKind kind);

std::string added_text(SettingKind kind);      // "Contract type added successfully"
std::string updated_text(SettingKind kind);    // "Contract type updated successfully"
std::string deleted_text(SettingKind kind);    // "Contract type deleted successfully"
std::string not_found_text(SettingKind kind);  // "Contract type not found"
std::string defaults_text(SettingKind kind);   // "Default contract types created successfully"
std::string activation_text(SettingKind kind, bool active);  // "... activated for this project"

}  // namespace ostrel::service
