#pragma once

// What a saved register view may hold: its table key, its name and the table state it restores.
// The service keeps only what the table itself reads back, so a view cannot carry anything else
// into another person's page.

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel::service {

inline constexpr std::size_t kMaxTableKeyLength = 100;
inline constexpr std::size_t kMaxPresetNameLength = 100;
inline constexpr std::size_t kMaxPresetConfigBytes = 64 * 1024;

// 1 to 100 of a-z, 0-9 and "-".
bool is_valid_table_key(std::string_view key);

// The trimmed name, or nothing when it is empty or longer than 100 characters.
std::optional<std::string> preset_name(std::string_view typed);

// An object of at most `sorting` (array of {id, desc?}), `columnFilters` (array of {id, value}),
// `grouping` (array of strings) and `columnVisibility` (object of booleans), no larger than
// 64 KiB as stored.
bool is_valid_preset_config(const nlohmann::json& config);

enum class PresetScope { user, project, organisation };

std::optional<PresetScope> preset_scope_from_text(std::string_view text);
std::string_view preset_scope_text(PresetScope scope);

}  // namespace ostrel::service
