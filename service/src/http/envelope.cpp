/*
 * Builds JSON replies: the success and failure builders shape an envelope object and hand it to
 * json_reply, which serialises it through to_json_text and leaves the content type at its default.
 * default_failure_text supplies wording for callers that know only a status.
 */
#include "http/envelope.hpp"

namespace ostrel::service {

std::string to_json_text(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

Reply json_reply(int status, const nlohmann::json& body) {
  Reply reply;
  reply.status = status;
  reply.body = to_json_text(body);
  return reply;
}

Reply success(nlohmann::json fields) {
  nlohmann::json body = nlohmann::json::object();
  body["success"] = true;
  // Anything but an object is dropped, so an array or null yields just {"success": true}.
  if (fields.is_object()) {
    for (auto& [name, value] : fields.items()) {
      // The flag cannot be overridden: {"success": false, "id": 7} comes out as {"success": true,
      // "id": 7}.
      if (name != "success") {
        body[name] = std::move(value);
      }
    }
  }
  return json_reply(200, body);
}

Reply success_data(nlohmann::json data) {
  return json_reply(200, nlohmann::json{{"success", true}, {"data", std::move(data)}});
}

Reply failure(int status, std::string_view message, std::string_view error) {
  return json_reply(status, nlohmann::json{{"success", false},
                                           {"message", message},
                                           {"error", error.empty() ? message : error}});
}

std::string_view default_failure_text(int status) {
  switch (status) {
    case 401:
      return text::kNotSignedIn;
    case 404:
      return text::kNotFound;
    case 405:
      return text::kMethodNotAllowed;
    case 413:
      return text::kBodyTooLarge;
    case 414:
      return "Request address too long";
    case 431:
      return "Request headers too large";
    default:
      // 503 gets the internal error text, 409 the bad request text.
      return status >= 500 ? text::kInternalError : text::kBadRequest;
  }
}

}  // namespace ostrel::service
