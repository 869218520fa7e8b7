#pragma once

// UTF-8 checks for text that becomes file names, keys and header values.

#include <cstddef>
#include <string_view>

namespace ostrel::service {

// Length of the valid UTF-8 sequence at text[i] (1 to 4), or 0 when it is not one.
std::size_t utf8_sequence_length(std::string_view text, std::size_t i);

// Complete, valid UTF-8 sequences only.
bool is_valid_utf8(std::string_view text);

}  // namespace ostrel::service
