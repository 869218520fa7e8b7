/*
 * Serves the attachments, activity log and comments of a single record. Every handler first calls
 * record_in_project, which finds the record and its kind and checks the caller's permission, and
 * goes on only when no reply comes back. The helper steps return either a value or the reply that
 * ends the request, so a refusal travels up unchanged. An attachment is built from a stored file
 * or from another record, then given to storage together with its log entry. Comments are written
 * as activity entries and so are read back through the activity list.
 */
#include "records/record_routes.hpp"

#include <variant>

#include "access/permissions.hpp"
#include "core/log.hpp"
#include "core/text.hpp"
#include "files/storage_keys.hpp"
#include "records/activity_writer.hpp"
#include "records/attachment_sources.hpp"
#include "records/record_kinds.hpp"
#include "references/reference_resolver.hpp"
#include "storage/storage.hpp"

namespace ostrel::service {

namespace {

// What a handler step gives back: a value, or the reply that ends the request.
template <class T>
using Step = std::variant<T, Reply>;

// The names in braces are the keys the handlers look up in context.params, so a rename here must
// be made there too.
constexpr std::string_view kBase = "/api/project/{organisationId}/{projectId}/records/{recordId}";

Reply internal_error(const RecordRoutesDeps& deps, std::string_view what, const Error& error) {
  deps.log.error("records: " + std::string(what) + ": " + error.message);
  return failure(500, text::kInternalError);
}

// Attachment JSON keeps every key and writes null for a missing value, unlike activity_json, which
// leaves the key out.
nlohmann::json or_null(const std::optional<std::string>& value) {
  return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

// An attachment without a reference type is a stored file and is given the type "file".
nlohmann::json attachment_json(const Attachment& attachment) {
  return {{"id", attachment.id},
          {"referenceType", attachment.reference_type.value_or("file")},
          {"referenceId", or_null(attachment.reference_id)},
          {"storageKey", or_null(attachment.storage_key)},
          {"url", nullptr},
          {"fileName", attachment.file_name},
          {"fileSize",
           attachment.file_size ? nlohmann::json(*attachment.file_size) : nlohmann::json(nullptr)},
          {"contentType", or_null(attachment.content_type)},
          {"sortOrder", attachment.sort_order},
          {"carryForward", attachment.carry_forward},
          {"createdAt", attachment.created_at}};
}

enum class Need { view, edit };

// kind points into the constant table of kinds and is not owned.
struct FoundRecord {
  Record record;
  const RecordKind* kind = nullptr;
};

// The record named in the path when it is of a registered kind in this project and the caller
// holds the code asked for. Another project's record is refused exactly like an unknown id.
Step<FoundRecord> record_in_project(const RecordRoutesDeps& deps, const RequestContext& context,
                                    Need need) {
  auto record = deps.storage.find_record(context.params.at("recordId"));
  if (!record) {
    return internal_error(deps, "finding a record", record.error());
  }
  // A record that was not found also gives a null kind. The null test must therefore stay first in
  // the condition below, as it keeps the empty record from being read.
  const RecordKind* kind = *record ? find_record_kind((*record)->kind) : nullptr;
  if (kind == nullptr || (*record)->project_id != context.project->id ||
      (*record)->organisation_id != context.project->organisation_id) {
    return failure(404, text::kRecordNotFound);
  }
  // The permission is checked only once the record is known to belong to this project, so a 403
  // never reveals a record of another one.
  const std::string_view code = need == Need::view ? kind->view_code : kind->edit_code;
  if (!holds_permission(context.permissions, kind->module, code)) {
    return failure(403, text::kNoPermission);
  }
  return FoundRecord{std::move(**record), kind};
}

// A member of the body that must be text when present; absent and null read as none.
Step<std::optional<std::string>> optional_text(const nlohmann::json& body, std::string_view name) {
  // find gives end for a body that is not an object, so such a body reads as none as well.
  const auto found = body.find(name);
  if (found == body.end() || found->is_null()) {
    return std::optional<std::string>();
  }
  if (!found->is_string()) {
    return failure(400, text::kBadRequest);
  }
  return std::optional<std::string>(found->get<std::string>());
}

Reply list_attachments(const RecordRoutesDeps& deps, RequestContext& context) {
  auto found = record_in_project(deps, context, Need::view);
  if (auto* refused = std::get_if<Reply>(&found)) {
    return std::move(*refused);
  }
  auto attachments = deps.storage.list_attachments(std::get<FoundRecord>(found).record.id);
  if (!attachments) {
    return internal_error(deps, "listing attachments", attachments.error());
  }
  // Starting from an array makes a record without attachments answer with [] and not null.
  nlohmann::json data = nlohmann::json::array();
  for (const Attachment& attachment : *attachments) {
    data.push_back(attachment_json(attachment));
  }
  return success_data(std::move(data));
}

// A stored file of this project; name, size and type are the stored file's own.
Step<Attachment> file_attachment(const RecordRoutesDeps& deps, const RequestContext& context,
                                 const std::string& key_text) {
  // The key's form is checked before storage is asked, so a malformed key gets a 400 and an
  // unknown one a 404.
  auto key = check_storage_key(key_text);
  if (!key) {
    return failure(400, "Invalid storage key");
  }
  auto attachment = project_file_attachment(deps.storage, *context.project, *key);
  if (!attachment) {
    return internal_error(deps, "finding a stored file", attachment.error());
  }
  // Covers both a key with no file and a file of another project, which project_file_attachment
  // does not tell apart.
  if (!*attachment) {
    return failure(404, text::kFileNotFound);
  }
  return std::move(**attachment);
}

// A reference to a record of this project that the caller may view. The label the dialog made
// names it when given; else the record's own name.
Step<Attachment> reference_attachment(const RecordRoutesDeps& deps, const RequestContext& context,
                                      const std::string& type, const nlohmann::json& body) {
  // Checked first so that an unknown type gets its own message and not the one for a record that
  // cannot be found.
  if (find_reference_kind(type) == nullptr) {
    return failure(400, text::kUnknownReferenceType);
  }
  auto id = optional_text(body, "referenceId");
  auto label = optional_text(body, "fileName");
  // Both steps have the same type, so one loop passes on the first refusal, that of the id before
  // that of the label. After it, std::get<0> cannot throw, because neither step holds a Reply any
  // more.
  for (auto* step : {&id, &label}) {
    if (auto* refused = std::get_if<Reply>(step)) {
      return std::move(*refused);
    }
  }
  const std::optional<std::string>& reference_id = std::get<0>(id);
  if (!reference_id || reference_id->empty()) {
    return failure(400, text::kBadRequest);
  }
  // A missing label goes in as empty text, which makes the attachment take the record's own name.
  auto attachment = referenced_record_attachment(
      deps.storage, {*context.project, context.permissions, &*context.user},
      ReferenceRequest{type, *reference_id}, std::get<0>(label).value_or(""));
  if (!attachment) {
    return internal_error(deps, "resolving a reference", attachment.error());
  }
  // A record that does not exist and one the caller may not see get the same answer.
  if (!*attachment) {
    return failure(404, text::kReferencedRecordNotFound);
  }
  return std::move(**attachment);
}

Reply add_attachment(const RecordRoutesDeps& deps, RequestContext& context) {
  auto found = record_in_project(deps, context, Need::edit);
  if (auto* refused = std::get_if<Reply>(&found)) {
    return std::move(*refused);
  }
  const nlohmann::json& body = context.body;
  if (!body.is_object()) {
    return failure(400, text::kBadRequest);
  }
  auto key = optional_text(body, "storageKey");
  auto type = optional_text(body, "referenceType");
  for (auto* step : {&key, &type}) {
    if (auto* refused = std::get_if<Reply>(step)) {
      return std::move(*refused);
    }
  }
  const std::optional<std::string>& storage_key = std::get<0>(key);
  const std::optional<std::string>& reference_type = std::get<0>(type);
  // The two flags are equal when both members were sent or neither was, and both cases are
  // refused. An empty string still counts as sent.
  if (storage_key.has_value() == reference_type.has_value()) {
    return failure(400, text::kBadRequest);  // exactly one of the two
  }
  Step<Attachment> made = storage_key ? file_attachment(deps, context, *storage_key)
                                      : reference_attachment(deps, context, *reference_type, body);
  if (auto* refused = std::get_if<Reply>(&made)) {
    return std::move(*refused);
  }
  // The steps above describe only what is attached, so the record it belongs to and the user who
  // adds it are filled in here, before it is stored.
  Attachment& attachment = std::get<Attachment>(made);
  attachment.record_id = std::get<FoundRecord>(found).record.id;
  attachment.created_by = context.user->id;
  // The log entry goes along in the same call and names the file exactly as the attachment does,
  // including a label that was trimmed or cut.
  auto added = deps.storage.add_attachment(
      attachment, attachment_added_entry(*context.user, attachment.file_name));
  if (!added) {
    return internal_error(deps, "adding an attachment", added.error());
  }
  // The reply is built from the attachment storage gave back, not from the local one.
  return success({{"attachment", attachment_json(*added)}});
}

Reply remove_attachment(const RecordRoutesDeps& deps, RequestContext& context) {
  auto found = record_in_project(deps, context, Need::edit);
  if (auto* refused = std::get_if<Reply>(&found)) {
    return std::move(*refused);
  }
  const User& user = *context.user;
  // The log entry needs the name of the removed file, which is not known here, so storage calls
  // back with the attachment to have the entry made. Passing the record's id along with the
  // attachment's ties the removal to the record whose edit code was checked.
  auto removed = deps.storage.remove_attachment(
      std::get<FoundRecord>(found).record.id, context.params.at("attachmentId"),
      [&user](const Attachment& gone) { return attachment_removed_entry(user, gone.file_name); });
  if (!removed) {
    return internal_error(deps, "removing an attachment", removed.error());
  }
  // The call worked but there was no such attachment to remove.
  if (!*removed) {
    return failure(404, text::kAttachmentNotFound);
  }
  return success();
}

Reply list_activity(const RecordRoutesDeps& deps, RequestContext& context) {
  auto found = record_in_project(deps, context, Need::view);
  if (auto* refused = std::get_if<Reply>(&found)) {
    return std::move(*refused);
  }
  auto entries = deps.storage.list_activity(std::get<FoundRecord>(found).record.id);
  if (!entries) {
    return internal_error(deps, "listing activity", entries.error());
  }
  nlohmann::json data = nlohmann::json::array();
  for (const ActivityEntry& entry : *entries) {
    data.push_back(activity_json(entry));
  }
  return success_data(std::move(data));
}

// Asks for the view code only, so whoever may read a record may also comment on it.
Reply add_comment(const RecordRoutesDeps& deps, RequestContext& context) {
  auto found = record_in_project(deps, context, Need::view);
  if (auto* refused = std::get_if<Reply>(&found)) {
    return std::move(*refused);
  }
  if (!context.body.is_object()) {
    return failure(400, text::kBadRequest);
  }
  auto content = optional_text(context.body, "content");
  if (auto* refused = std::get_if<Reply>(&content)) {
    return std::move(*refused);
  }
  // An absent, null or blank comment becomes empty text here and then fails the minimum of one
  // character.
  const std::string text = trimmed(std::get<0>(content).value_or(""));
  if (length_problem(text, kMaxCommentCharacters, text::kInvalidComment, 1,
                     text::kInvalidComment)) {
    return failure(400, text::kInvalidComment);
  }
  ActivityEntry entry = comment_entry(*context.user, text);
  // comment_entry knows only the writer and the text, so the entry must be tied to its record
  // before it is written.
  entry.record_id = std::get<FoundRecord>(found).record.id;
  auto written = deps.storage.add_activity(entry);
  if (!written) {
    return internal_error(deps, "adding a comment", written.error());
  }
  return success_data(activity_json(*written));
}

// Builds a route from the shared path and a plain function. The closure keeps its own copy of
// deps, so the caller's object need not outlive the route. Access::project_member goes with every
// route, as the handlers read the project and the caller's permissions from the context.
Route record_route(const RecordRoutesDeps& deps, std::string method, std::string_view rest,
                   BodyKind body, Reply (*handler)(const RecordRoutesDeps&, RequestContext&)) {
  // Each handler checks the code of the record's own kind, so the routes name none.
  return Route{std::move(method),
               std::string(kBase) + std::string(rest),
               Access::project_member,
               std::nullopt,
               false,
               body,
               [deps, handler](RequestContext& context) { return handler(deps, context); }};
}

}  // namespace

std::vector<Route> record_routes(const RecordRoutesDeps& deps) {
  return {
      record_route(deps, "GET", "/attachments", BodyKind::none, list_attachments),
      record_route(deps, "POST", "/attachments", BodyKind::json, add_attachment),
      record_route(deps, "DELETE", "/attachments/{attachmentId}", BodyKind::none,
                   remove_attachment),
      record_route(deps, "GET", "/activity", BodyKind::none, list_activity),
      record_route(deps, "POST", "/comments", BodyKind::json, add_comment),
  };
}

}  // namespace ostrel::service
