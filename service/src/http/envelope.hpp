#pragma once

// What a handler returns: a status, headers and either a body or a file to stream. API replies
// use the envelope {"success": true, ...} / {"success": false, "message": ..., "error": ...}.

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/open_file.hpp"

namespace ostrel::service {

// Sends one piece of a streamed body at once; false when the client has gone.
using ChunkWriter = std::function<bool(std::string_view)>;
// Produces a body while it is being sent (server-sent events, for example): writes each piece
// as soon as it is ready. It runs after the handler has returned, on the request's thread, so it
// must own (or outlive-safely reference) everything it uses.
using StreamProducer = std::function<void(const ChunkWriter&)>;

struct Reply {
  int status = 200;
  std::string content_type = "application/json";
  std::string body;
  std::shared_ptr<OpenFile> file;  // streamed instead of `body` when set
  StreamProducer stream;           // sent in chunks instead of `body` when set
  std::vector<std::pair<std::string, std::string>> headers;
  // Set when the request body was left unread: the connection cannot carry another request.
  bool close_connection = false;

  Reply& with_header(std::string name, std::string value) {
    headers.emplace_back(std::move(name), std::move(value));
    return *this;
  }
};

// The user-visible texts of the shared failures.
namespace text {
inline constexpr std::string_view kNotFound = "Not found";
inline constexpr std::string_view kMethodNotAllowed = "Method not allowed";
inline constexpr std::string_view kInvalidJson = "Invalid JSON body";
inline constexpr std::string_view kInvalidPath = "Invalid path";
inline constexpr std::string_view kBodyTooLarge = "Request body too large";
inline constexpr std::string_view kNotSignedIn = "Not signed in";
inline constexpr std::string_view kForeignOrigin = "Cross-origin request refused";
inline constexpr std::string_view kNoPermission = "You do not have permission to do this";
inline constexpr std::string_view kNotOrganisationMember =
    "You are not a member of this organisation";
inline constexpr std::string_view kNotProjectMember = "You are not a member of this project";
inline constexpr std::string_view kProjectArchived =
    "This project is archived and can no longer be changed";
inline constexpr std::string_view kInternalError = "Something went wrong. Please try again.";
inline constexpr std::string_view kBadRequest = "Bad request";
}  // namespace text

// Serialises JSON for the wire; invalid UTF-8 in stored text is replaced, never thrown on.
std::string to_json_text(const nlohmann::json& value);

Reply json_reply(int status, const nlohmann::json& body);
// {"success": true} merged with the named fields.
Reply success(nlohmann::json fields = nlohmann::json::object());
// {"success": true, "data": data}
Reply success_data(nlohmann::json data);
// {"success": false, "message": message, "error": error (the message when not given)}
Reply failure(int status, std::string_view message, std::string_view error = {});

// The failure text for a status when nothing more specific is known.
std::string_view default_failure_text(int status);

}  // namespace ostrel::service
