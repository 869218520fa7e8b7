/*
 * Turns untrusted JSON bodies into cleaned organisation values, or into the text of the first
 * problem met. Each parser reads a field, normalises it, and only then checks it, so limits apply
 * to what would be kept rather than to what was typed. Parsing stops at the first failure, which
 * makes the order of the checks decide the message a caller sees. The parsers keep no shared state
 * and touch no storage; the two that take a discipline and a mail prefix use the same helpers, so
 * both accept the same values.
 */
#include "organisations/organisation_form.hpp"

#include "auth/account_forms.hpp"
#include "core/text.hpp"

namespace ostrel::service {

namespace {

constexpr std::size_t kMinNameCharacters = 2;
constexpr std::size_t kMaxNameCharacters = 50;
constexpr std::size_t kMaxBusinessNumberCharacters = 50;
constexpr std::size_t kMaxDescriptionCharacters = 1000;
constexpr std::size_t kMaxDisciplineCharacters = 100;
constexpr std::size_t kMaxMailPrefixCharacters = 10;
constexpr std::size_t kMaxAddressFieldCharacters = 200;

// A JSON null counts as absent. The contains test must come before at(), which throws for a
// missing key.
bool has_field(const nlohmann::json& body, std::string_view name) {
  return body.is_object() && body.contains(name) && !body.at(std::string(name)).is_null();
}

// Shared by creation and later edits, so the limit and its message cannot drift apart between
// them.
std::optional<FormProblem> check_discipline(const std::string& discipline) {
  return length_problem(discipline, kMaxDisciplineCharacters, text::kDisciplineTooLong);
}

// Letters and digits only, kept upper-case: it starts every mail reference.
std::variant<std::string, FormProblem> clean_mail_prefix(const std::string& typed) {
  // The result variant picks its alternative by type: a std::string is the cleaned prefix, while a
  // string_view constant becomes the problem, since a string_view does not convert implicitly to
  // std::string.
  std::string prefix;
  for (char c : typed) {
    // Explicit ASCII ranges keep the test independent of the locale; a byte of an accented letter
    // falls outside them and is refused.
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!letter && !(c >= '0' && c <= '9')) {
      return text::kInvalidMailPrefix;
    }
    // Shifts a lower-case letter by its distance from 'a', so "ab1" becomes "AB1"; digits and
    // capitals pass unchanged.
    prefix.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
  }
  // Only ASCII gets this far, so size() in bytes equals the number of characters: 10 passes and 11
  // is refused. An empty prefix passes too.
  if (prefix.size() > kMaxMailPrefixCharacters) {
    return text::kInvalidMailPrefix;
  }
  return prefix;
}

}  // namespace

std::variant<NewOrganisation, FormProblem> parse_new_organisation(const nlohmann::json& body) {
  NewOrganisation organisation;
  organisation.name = trimmed(string_field(body, "name"));
  if (auto problem =
          length_problem(organisation.name, kMaxNameCharacters, text::kOrganisationNameTooLong,
                         kMinNameCharacters, text::kOrganisationNameTooShort)) {
    return *problem;
  }
  organisation.business_number = cleaned_business_number(string_field(body, "businessNumber"));
  if (auto problem = length_problem(organisation.business_number, kMaxBusinessNumberCharacters,
                                    text::kBusinessNumberTooLong)) {
    return *problem;
  }
  const std::string account_type = string_field(body, "accountType");
  // The match is exact, so "Host" is refused. After this test the conditional below can treat
  // anything but "host" as guest.
  if (account_type != "host" && account_type != "guest") {
    return text::kInvalidAccountType;
  }
  organisation.account_type = account_type == "host" ? AccountType::host : AccountType::guest;
  // The accepted version is only compared, not copied into the result, so raising the constant
  // makes forms that send the older version fail here.
  if (string_field(body, "termsVersion") != kCurrentTermsVersion) {
    return text::kAcceptTerms;
  }
  organisation.description = trimmed(string_field(body, "description"));
  if (auto problem = length_problem(organisation.description, kMaxDescriptionCharacters,
                                    text::kOrganisationDescriptionTooLong)) {
    return *problem;
  }
  organisation.discipline = trimmed(string_field(body, "discipline"));
  if (auto problem = check_discipline(organisation.discipline)) {
    return *problem;
  }
  auto prefix = clean_mail_prefix(trimmed(string_field(body, "mailPrefix")));
  if (auto* problem = std::get_if<FormProblem>(&prefix)) {
    return *problem;
  }
  organisation.mail_prefix = std::get<std::string>(prefix);
  return organisation;
}

std::variant<OrganisationDetails, FormProblem> parse_organisation_details(
    const nlohmann::json& body) {
  OrganisationDetails details;
  // An absent or null field leaves the optional empty, while a present "" gives an optional
  // holding an empty string. Callers can thus tell "not sent" from "sent empty".
  if (has_field(body, "discipline")) {
    details.discipline = trimmed(string_field(body, "discipline"));
    if (auto problem = check_discipline(*details.discipline)) {
      return *problem;
    }
  }
  if (has_field(body, "mailPrefix")) {
    auto prefix = clean_mail_prefix(trimmed(string_field(body, "mailPrefix")));
    if (auto* problem = std::get_if<FormProblem>(&prefix)) {
      return *problem;
    }
    details.mail_prefix = std::get<std::string>(prefix);
  }
  return details;
}

std::variant<Address, FormProblem> parse_office_address(const nlohmann::json& body) {
  Address office;
  // The table holds pointers into the local office, so writing through value fills the struct
  // directly. There is no has_field test here: a successful parse assigns all six members, unlike
  // the partial details form.
  const std::pair<std::string_view, std::string*> fields[] = {
      {"name", &office.name},
      {"streetAddress1", &office.street_address1},
      {"city", &office.city},
      {"state", &office.state},
      {"postalCode", &office.postal_code},
      {"country", &office.country},
  };
  for (const auto& [name, value] : fields) {
    *value = trimmed(string_field(body, name));
    // All the fields share one limit and one message, so the reply does not say which of them was
    // too long.
    if (auto problem =
            length_problem(*value, kMaxAddressFieldCharacters, text::kAddressFieldTooLong)) {
      return *problem;
    }
  }
  return office;
}

}  // namespace ostrel::service
