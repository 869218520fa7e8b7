/*
 * Tests a chosen password one requirement at a time, using plain ASCII ranges that do not depend
 * on the locale.
 */
#include "auth/password_rule.hpp"

#include <algorithm>

#include "core/text.hpp"

namespace ostrel::service {

std::optional<std::string_view> password_rule_problem(std::string_view password,
                                                      SpecialCharacter special) {
  // Looks at bytes, so a multi-byte UTF-8 letter such as "É" does not count as uppercase.
  auto any = [password](auto predicate) {
    return std::any_of(password.begin(), password.end(), predicate);
  };
  auto is_upper = [](char c) { return c >= 'A' && c <= 'Z'; };
  auto is_lower = [](char c) { return c >= 'a' && c <= 'z'; };
  auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
  // Length comes first, so "abc" is reported as too short, not as lacking an uppercase letter.
  if (character_count(password) < 8) {
    return text::kPasswordTooShort;
  }
  if (!any(is_upper)) {
    return text::kPasswordNeedsUppercase;
  }
  if (!any(is_lower)) {
    return text::kPasswordNeedsLowercase;
  }
  if (!any(is_digit)) {
    return text::kPasswordNeedsNumber;
  }
  // Anything that is not an ASCII letter or digit counts, letters of other scripts included.
  if (special == SpecialCharacter::required &&
      !any([&](char c) { return !is_upper(c) && !is_lower(c) && !is_digit(c); })) {
    return text::kPasswordNeedsSpecial;
  }
  return std::nullopt;
}

}  // namespace ostrel::service
