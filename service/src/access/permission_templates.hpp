#pragma once

// The built-in permission templates every organisation has: for each scope (the organisation
// itself and its projects) an "Administrator", holding every code the service knows, and a
// "Member", who sees the work and adds to it but does not run the place. A membership names its
// template and the member's set is the template's set, computed here so that a code added to
// the catalogue reaches every administrator without a data change.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel::service {

enum class TemplateScope { organisation, project };
enum class TemplateKind { administrator, member, custom };

inline constexpr std::string_view kAdministratorTemplateName = "Administrator";
inline constexpr std::string_view kMemberTemplateName = "Member";

std::string_view template_scope_text(TemplateScope scope);
std::string_view template_kind_text(TemplateKind kind);
std::optional<TemplateKind> template_kind_from_text(std::string_view text);

nlohmann::json member_organisation_permissions();
nlohmann::json member_project_permissions();

// The set a template of that scope and kind grants; a custom template grants its stored set.
nlohmann::json template_permissions(TemplateScope scope, TemplateKind kind,
                                    const nlohmann::json& stored);

// Does the set hold every code of the scope's catalogue? (Members made before templates existed
// with such a set become administrators.)
bool holds_every_code(const nlohmann::json& set, TemplateScope scope);

}  // namespace ostrel::service
