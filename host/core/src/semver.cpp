/*
 * Parses, prints and orders semantic versions. The parser cuts the text from the back, build part
 * first, then pre-release, then the three core numbers, and refuses the whole text at the first
 * bad piece. Comparison relies on what parsing has enforced, above all that numeric pre-release
 * identifiers have no leading zeros.
 */
#include <algorithm>
#include <charconv>

#include <ostrel/host/semver.hpp>

namespace ostrel::host {
namespace {

bool is_identifier_char(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-';
}

bool all_digits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The result has at least one part, and empty parts are kept: "1..2" gives "1", "" and "2", and an
// empty text gives one empty part. The callers depend on this to notice missing pieces. The views
// point into the text passed in.
std::vector<std::string_view> split_dots(std::string_view text) {
  std::vector<std::string_view> parts;
  for (;;) {
    const auto dot = text.find('.');
    parts.push_back(text.substr(0, dot));
    if (dot == std::string_view::npos) return parts;
    text.remove_prefix(dot + 1);
  }
}

Result<std::uint64_t> parse_number(std::string_view part, std::string_view whole) {
  // A lone 0 is fine, while 01 is refused.
  if (!all_digits(part) || (part.size() > 1 && part.front() == '0')) {
    return make_error("invalid version " + std::string(whole) + ": " + std::string(part) +
                      " is not a number without leading zeros");
  }
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
  // Only digits are left by now, so what fails here is a value above 64 bits, from
  // 18446744073709551616 up.
  if (error != std::errc() || end != part.data() + part.size()) {
    return make_error("invalid version " + std::string(whole) + ": " + std::string(part) +
                      " is too large");
  }
  return value;
}

// numeric_rule is set for pre-release and not for build identifiers: 1.0.0-01 is refused and
// 1.0.0+01 accepted. An identifier such as 01a is not a number and passes either way. An empty
// section yields one empty identifier, so 1.0.0- and 1.0.0+ both fail.
Result<void> check_identifiers(std::string_view section, std::string_view whole,
                               bool numeric_rule) {
  for (const auto identifier : split_dots(section)) {
    if (identifier.empty() ||
        !std::all_of(identifier.begin(), identifier.end(), is_identifier_char)) {
      return make_error("invalid version " + std::string(whole) + ": bad identifier '" +
                        std::string(identifier) + "'");
    }
    if (numeric_rule && all_digits(identifier) && identifier.size() > 1 &&
        identifier.front() == '0') {
      return make_error("invalid version " + std::string(whole) + ": " + std::string(identifier) +
                        " has a leading zero");
    }
  }
  return {};
}

// Numbers compare by value and rank below identifiers with letters; the rest compare as text. So 2
// comes before 10, but rc10 comes before rc2.
std::strong_ordering compare_identifiers(const std::string& a, const std::string& b) {
  const bool a_number = all_digits(a);
  const bool b_number = all_digits(b);
  if (a_number && b_number) {
    // No leading zeros, so the longer number is the larger one.
    if (a.size() != b.size()) return a.size() <=> b.size();
    // Digit strings of equal length sort as text just as they do by value, so numbers of any
    // length compare without conversion or overflow.
    return a.compare(b) <=> 0;
  }
  if (a_number != b_number)
    return a_number ? std::strong_ordering::less : std::strong_ordering::greater;
  return a.compare(b) <=> 0;
}

}  // namespace

std::string SemanticVersion::text() const {
  std::string out =
      std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
  for (std::size_t i = 0; i < pre_release.size(); ++i) {
    out += (i == 0 ? "-" : ".") + pre_release[i];
  }
  if (!build.empty()) out += "+" + build;
  return out;
}

Result<SemanticVersion> parse_semantic_version(std::string_view text) {
  const std::string_view whole = text;
  while (text.starts_with('v')) text.remove_prefix(1);
  SemanticVersion version;
  // The build part has to go first because it may contain dashes: in 1.0.0+a-b the dash would
  // otherwise be taken for the start of a pre-release.
  if (const auto plus = text.find('+'); plus != std::string_view::npos) {
    const std::string_view build = text.substr(plus + 1);
    if (auto checked = check_identifiers(build, whole, false); !checked) return checked.error();
    version.build = std::string(build);
    text = text.substr(0, plus);
  }
  if (const auto dash = text.find('-'); dash != std::string_view::npos) {
    const std::string_view pre = text.substr(dash + 1);
    if (auto checked = check_identifiers(pre, whole, true); !checked) return checked.error();
    for (const auto identifier : split_dots(pre)) version.pre_release.emplace_back(identifier);
    text = text.substr(0, dash);
  }
  const auto core = split_dots(text);
  if (core.size() != 3) {
    return make_error("invalid version " + std::string(whole) + ": expected MAJOR.MINOR.PATCH");
  }
  std::uint64_t* const fields[] = {&version.major, &version.minor, &version.patch};
  for (std::size_t i = 0; i < 3; ++i) {
    auto number = parse_number(core[i], whole);
    if (!number) return number.error();
    *fields[i] = *number;
  }
  return version;
}

// The build part is not compared, so 1.0.0+a and 1.0.0+b come out equal although their texts
// differ.
std::strong_ordering compare_versions(const SemanticVersion& a, const SemanticVersion& b) {
  if (auto order = a.major <=> b.major; order != 0) return order;
  if (auto order = a.minor <=> b.minor; order != 0) return order;
  if (auto order = a.patch <=> b.patch; order != 0) return order;
  if (a.pre_release.empty() != b.pre_release.empty()) {
    // A release ranks above any of its pre-releases.
    return a.pre_release.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
  }
  const std::size_t common = std::min(a.pre_release.size(), b.pre_release.size());
  for (std::size_t i = 0; i < common; ++i) {
    if (auto order = compare_identifiers(a.pre_release[i], b.pre_release[i]); order != 0) {
      return order;
    }
  }
  // When the shared identifiers are equal the longer list wins: 1.0.0-rc ranks below 1.0.0-rc.1.
  return a.pre_release.size() <=> b.pre_release.size();
}

}  // namespace ostrel::host
