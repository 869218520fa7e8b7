/*
 * Turns stored organisation, project and membership rows into the small JSON pieces that replies
 * are built from. A project's own fields are loose JSON, so project_field and project_location
 * both read them through member_of, which answers null for whatever is absent. The functions only
 * read their arguments and keep no state, so they can be called in any order.
 */
#include "context/context_json.hpp"

namespace ostrel::service {

namespace {

// A value that is null or of another type yields null, as an absent member does, so callers need
// no test of their own.
nlohmann::json member_of(const nlohmann::json& object, std::string_view name) {
  if (!object.is_object()) {
    return nullptr;
  }
  const auto found = object.find(name);
  return found == object.end() ? nlohmann::json() : *found;
}

}  // namespace

nlohmann::json optional_text_json(const std::optional<std::string>& value) {
  return value ? nlohmann::json(*value) : nlohmann::json();
}

std::string_view account_type_name(AccountType type) {
  return type == AccountType::guest ? "guest" : "host";
}

nlohmann::json project_field(const Project& project, std::string_view name) {
  return member_of(project.fields, name);
}

nlohmann::json project_location(const Project& project) {
  const nlohmann::json location = member_of(project.fields, "location");
  if (location.is_object()) {
    return {{"latitude", member_of(location, "latitude")},
            {"longitude", member_of(location, "longitude")},
            {"streetAddress1", member_of(location, "streetAddress1")},
            {"city", member_of(location, "city")},
            {"state", member_of(location, "state")},
            {"postalCode", member_of(location, "postalCode")},
            {"country", member_of(location, "country")}};
  }
  // Projects made before locations were kept hold a plain postal address.
  const nlohmann::json address = member_of(project.fields, "address");
  // The older keys are renamed on the way out, street to streetAddress1 and postcode to
  // postalCode, so the client reads one shape.
  if (address.is_object()) {
    return {{"latitude", nullptr},
            {"longitude", nullptr},
            {"streetAddress1", member_of(address, "street")},
            {"city", member_of(address, "city")},
            {"state", member_of(address, "state")},
            {"postalCode", member_of(address, "postcode")},
            {"country", member_of(address, "country")}};
  }
  return nullptr;
}

nlohmann::json member_access(const Membership& membership) {
  // A membership without a template is never an administrator's, so the flag is false rather than
  // null.
  if (!membership.member_template) {
    return {{"templateId", nullptr}, {"templateName", nullptr}, {"isAdministrator", false}};
  }
  const MemberTemplate& named = *membership.member_template;
  return {{"templateId", named.id},
          {"templateName", named.name},
          {"isAdministrator", named.kind == TemplateKind::administrator}};
}

}  // namespace ostrel::service
