#pragma once

// Small text helpers for values people type into forms.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel::service {

// Without leading and trailing spaces, tabs and line breaks.
std::string trimmed(std::string_view text);

// A business number as it is compared and kept: without spaces, dashes and dots.
std::string cleaned_business_number(std::string_view text);

// Characters as people count them (UTF-8 sequences); a stray byte counts as one.
std::size_t character_count(std::string_view text);

// A typed field's length rule: `too_long` when it holds more than `most` characters,
// `too_short` when fewer than `least`; nothing when it fits.
std::optional<std::string_view> length_problem(std::string_view value, std::size_t most,
                                               std::string_view too_long, std::size_t least = 0,
                                               std::string_view too_short = {});

}  // namespace ostrel::service
