/*
 * Turns untrusted sign-in input into checked values, or into messages per field. The parser
 * normalises the address before validating it, requires a password and reduces the return path to
 * a local one; the identity pages reuse the same helpers. Character tests are written as ASCII
 * ranges, so results don't vary with the locale.
 */
#include "auth/sign_in_form.hpp"

#include <algorithm>

namespace ostrel::service {

namespace {

constexpr std::size_t kMaxEmailLength = 254;
constexpr std::size_t kMaxLocalPartLength = 64;
constexpr std::size_t kMaxReturnPathLength = 2048;

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

bool is_control(char c) {
  // Where char is signed, bytes from 0x80 up are negative and would pass as below 0x20, so UTF-8
  // text would be taken for control characters without the cast.
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7f;
}

bool is_ascii_alnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool is_local_part_character(char c) {
  // The unquoted local part: letters, digits and the printable specials mail systems accept.
  static constexpr std::string_view kSpecials = "!#$%&'*+/=?^_`{|}~.-";
  return is_ascii_alnum(c) || kSpecials.find(c) != std::string_view::npos;
}

bool is_valid_domain(std::string_view domain) {
  if (domain.empty() || domain.find('.') == std::string_view::npos) {
    return false;
  }
  std::size_t start = 0;
  // The bound is inclusive so that a trailing dot is noticed: in "example.com." (12 bytes) the
  // last round starts at 12, finds an empty label and refuses the domain.
  while (start <= domain.size()) {
    const std::size_t end = std::min(domain.find('.', start), domain.size());
    const std::string_view label = domain.substr(start, end - start);
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-' ||
        !std::all_of(label.begin(), label.end(),
                     [](char c) { return is_ascii_alnum(c) || c == '-'; })) {
      return false;
    }
    start = end + 1;
  }
  const std::string_view top = domain.substr(domain.rfind('.') + 1);
  return top.size() >= 2 &&
         std::none_of(top.begin(), top.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::string normalise_email(std::string_view email) {
  while (!email.empty() && is_space(email.front())) {
    email.remove_prefix(1);
  }
  while (!email.empty() && is_space(email.back())) {
    email.remove_suffix(1);
  }
  std::string lowered(email);
  // Only A to Z change; the bytes of other UTF-8 letters stay as they are.
  std::transform(lowered.begin(), lowered.end(), lowered.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return lowered;
}

bool is_valid_email(std::string_view email) {
  if (email.size() > kMaxEmailLength) {
    return false;
  }
  // Exactly one "@" is allowed, so the split below is unambiguous and "a@b@c" fails.
  const std::size_t at = email.find('@');
  if (at == std::string_view::npos || email.find('@', at + 1) != std::string_view::npos) {
    return false;
  }
  const std::string_view local = email.substr(0, at);
  if (local.empty() || local.size() > kMaxLocalPartLength || local.front() == '.' ||
      local.back() == '.' || local.find("..") != std::string_view::npos ||
      !std::all_of(local.begin(), local.end(), is_local_part_character)) {
    return false;
  }
  return is_valid_domain(email.substr(at + 1));
}

// Takes JSON so that callers can pass a field as it came: null, numbers and other non-strings all
// end as "/".
std::string safe_return_path(const nlohmann::json& return_to) {
  if (!return_to.is_string()) {
    return "/";
  }
  const std::string& path = return_to.get_ref<const std::string&>();
  if (path.empty() || path.size() > kMaxReturnPathLength || path.front() != '/') {
    return "/";
  }
  // Browsers read "//host" and "/\host" as another host, and drop tabs and line breaks from a
  // URL before reading it, so "/\t/host" is one too.
  if (path.size() > 1 && (path[1] == '/' || path[1] == '\\')) {
    return "/";
  }
  // Scans the whole path, not just its start. "/\t/host" gets past the test above, as its second
  // character is a tab, and is caught here because 0x09 is a control character.
  if (std::any_of(path.begin(), path.end(), [](char c) { return is_control(c) || c == '\\'; })) {
    return "/";
  }
  return path;
}

// Gathers the errors of both fields before returning, so the client can show them together. A
// missing or non-string field leaves its member empty, which then fails the same check as an empty
// value.
std::variant<SignInForm, FieldErrors> parse_sign_in_form(const nlohmann::json& body) {
  const nlohmann::json empty = nlohmann::json::object();
  // Binds to either object without copying; a body that is not an object is treated as one with no
  // fields.
  const nlohmann::json& fields = body.is_object() ? body : empty;
  FieldErrors errors;

  SignInForm form;
  const auto email = fields.find("email");
  if (email != fields.end() && email->is_string()) {
    form.email = normalise_email(email->get_ref<const std::string&>());
  }
  if (!is_valid_email(form.email)) {
    errors["email"].emplace_back(text::kInvalidEmail);
  }

  // The strength rule is enforced where a password is chosen (sign-up, reset). Checking it here
  // would only lock out accounts whose password was set before the rule last changed.
  const auto password = fields.find("password");
  if (password != fields.end() && password->is_string()) {
    form.password = password->get<std::string>();
  }
  // The password is taken exactly as sent, so one made of spaces counts as present.
  if (form.password.empty()) {
    errors["password"].emplace_back(text::kPasswordRequired);
  }

  if (!errors.empty()) {
    return errors;
  }
  // A missing returnTo defaults to null here and so becomes "/".
  form.return_to = safe_return_path(fields.value("returnTo", nlohmann::json()));
  return form;
}

nlohmann::json form_errors_body(const FieldErrors& errors) {
  nlohmann::json fields = nlohmann::json::object();
  for (const auto& [name, messages] : errors) {
    fields[name] = messages;
  }
  nlohmann::json body = {{"success", false}, {"form", {{"errors", fields}}}};
  // Callers that know nothing of forms still find a readable text in the usual places.
  if (!errors.empty() && !errors.begin()->second.empty()) {
    const std::string& first = errors.begin()->second.front();
    body["message"] = first;
    body["error"] = first;
  }
  return body;
}

}  // namespace ostrel::service
