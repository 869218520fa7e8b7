/*
 * Declares parsers that hand back a variant: either a filled struct or a FormProblem, which
 * callers must test for before they get the value. The message texts sit beside the parsers so
 * that handlers can send them unchanged.
 */
#pragma once

// The organisation forms: a new organisation, its details (discipline and mail prefix) and its
// office address. Each gives the cleaned values or the text of the first problem.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "storage/rows.hpp"

namespace ostrel::service {

namespace text {
inline constexpr std::string_view kOrganisationNameTooShort =
    "Organisation name must be at least 2 characters.";
inline constexpr std::string_view kOrganisationNameTooLong =
    "Organisation name must be less than 50 characters.";
inline constexpr std::string_view kBusinessNumberTooLong =
    "Business number must be less than 50 characters.";
inline constexpr std::string_view kInvalidAccountType = "Invalid account type";
inline constexpr std::string_view kAcceptTerms = "Please accept the terms";
inline constexpr std::string_view kOrganisationDescriptionTooLong =
    "Description must be less than 1000 characters.";
inline constexpr std::string_view kDisciplineTooLong =
    "Discipline must be less than 100 characters.";
inline constexpr std::string_view kInvalidMailPrefix =
    "Mail prefix must be up to 10 letters or digits.";
inline constexpr std::string_view kAddressFieldTooLong =
    "Address fields must be less than 200 characters.";
// No parser here gives this text; the create handler sends it with a 409 when storage returns no
// new organisation.
inline constexpr std::string_view kIdenticalOrganisation =
    "Unable to create organisation with identical details. Please modify the name or business "
    "number.";
}  // namespace text

// Compared for exact equality with the form's termsVersion, so a client has to send this very
// text.
inline constexpr std::string_view kCurrentTermsVersion = "2026-01";

using FormProblem = std::string_view;

std::variant<NewOrganisation, FormProblem> parse_new_organisation(const nlohmann::json& body);

// A partial update: an empty optional means the body left the field out or sent null, and a held
// value may be an empty string.
struct OrganisationDetails {
  std::optional<std::string> discipline;
  std::optional<std::string> mail_prefix;  // upper-case
};
std::variant<OrganisationDetails, FormProblem> parse_organisation_details(
    const nlohmann::json& body);

std::variant<Address, FormProblem> parse_office_address(const nlohmann::json& body);

}  // namespace ostrel::service
