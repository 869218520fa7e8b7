// A contract's attachments: files stored for the project under `contracts/{contractId}/`, and
// references to records of other modules of the same project. Both live in the shared
// attachments table on the contract's record; every change writes a contract timeline event.

#include "contracts/contract_settings_common.hpp"
#include "core/text.hpp"
#include "files/storage_keys.hpp"
#include "records/activity_writer.hpp"
#include "records/attachment_sources.hpp"
#include "records/record_routes.hpp"
#include "references/reference_kinds.hpp"
#include "references/reference_resolver.hpp"
#include "storage/contract_settings_store.hpp"
#include "storage/storage.hpp"

namespace ostrel::service {

namespace {

constexpr std::string_view kAttachmentAdded = "Attachment added";
constexpr std::string_view kAttachmentRemoved = "Attachment removed";
constexpr std::string_view kReferenceAttached = "Reference attached";
constexpr std::string_view kReferenceRemoved = "Reference removed";
// These two values are the same for every attachment: add_attachment accepts nothing else but
// empty text, and attachment_json sends them back without reading them from the row.
constexpr std::string_view kDocumentType = "general";
constexpr std::string_view kVisibility = "host-only";

nlohmann::json or_null(const std::optional<std::string>& value) {
  return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

// An unknown size is sent as null, so it cannot be mistaken for an empty file of 0 bytes.
nlohmann::json size_json(const std::optional<std::uint64_t>& size) {
  return size ? nlohmann::json(*size) : nlohmann::json(nullptr);
}

// types.ts ContractAttachment, uploaded by `by`.
nlohmann::json attachment_json(const Attachment& attachment, const User& by) {
  // The uploader is taken from the user passed in, not from the row's created_by, so this only
  // fits an attachment that user has just added. The thumbnail and metadata keys are constant and
  // keep the shape complete.
  return {{"id", attachment.id},
          {"documentType", kDocumentType},
          {"fileName", attachment.file_name},
          {"fileSize", size_json(attachment.file_size)},
          {"storageKey", attachment.storage_key.value_or("")},
          {"contentType", or_null(attachment.content_type)},
          {"visibility", kVisibility},
          {"uploadedAt", attachment.created_at},
          {"uploadedBy", {{"name", writer_name(by)}, {"email", by.email}}},
          {"hasThumbnail", false},
          {"thumbnailKey", nullptr},
          {"metadata", nullptr}};
}

// types.ts ReferenceAttachment.
nlohmann::json reference_json(const Attachment& attachment) {
  return {{"id", attachment.id},
          {"referenceType", attachment.reference_type.value_or("")},
          {"referenceId", attachment.reference_id.value_or("")},
          {"fileName", attachment.file_name},
          {"fileSize", size_json(attachment.file_size)},
          {"contentType", or_null(attachment.content_type)},
          {"dateCreated", attachment.created_at}};
}

// The contract when the caller may change its attachments.
SettingsStep<SeenContract> attachment_manager(const ContractSettingsRoutesDeps& deps,
                                              const RequestContext& context) {
  // The result holds either the contract or a ready reply. A refusal from seen_contract passes
  // through unchanged, and the tests below can only replace a found contract with a 403.
  auto seen = seen_contract(deps, context);
  if (auto* found = std::get_if<SeenContract>(&seen)) {
    // sight_of already clears can_manage_attachments in an archived project, so this test has to
    // come first; otherwise the caller would be told of a missing permission instead of the
    // archive.
    if (found->viewer.archived) {
      return failure(403, text::kProjectArchived);
    }
    if (!found->sight.can_manage_attachments) {
      return failure(403, text::kNoPermission);
    }
  }
  return seen;
}

// The attachment id from the body, else from the query.
std::string attachment_id_of(const RequestContext& context) {
  // An empty id in the body counts as none and falls through to the query. The result is empty
  // when neither has one, which remove turns into a 400.
  const std::optional<std::string> in_body = body_text(context.body, "attachmentId");
  if (in_body && !in_body->empty()) {
    return *in_body;
  }
  return context.query_value("attachmentId").value_or("");
}

// A file stored for this project under the contract's own folder; anything else is unknown.
SettingsStep<Attachment> stored_file_attachment(const ContractSettingsRoutesDeps& deps,
                                                const RequestContext& context,
                                                const std::string& contract_id) {
  const std::optional<std::string> document_id = body_text(context.body, "documentId");
  if (!document_id || document_id->empty()) {
    return failure(400, text::kFileNotFound);
  }
  // From here on the key that check_storage_key returned is used for both the folder test and the
  // lookup, not the raw text from the body.
  auto key = check_storage_key(*document_id);
  const std::string folder = "contracts/" + contract_id + "/";
  // The slash at the end of the folder matters. For contract c1, contracts/c1/plan.pdf passes,
  // while contracts/c12/plan.pdf is refused although it starts with contracts/c1. The refusal has
  // the same text as a file that does not exist.
  if (!key || key->compare(0, folder.size(), folder) != 0) {
    return failure(400, text::kFileNotFound);
  }
  auto attachment = project_file_attachment(deps.storage, *context.project, *key);
  if (!attachment) {
    return contract_settings_error(deps, "finding a stored file", attachment.error());
  }
  if (!*attachment) {
    return failure(400, text::kFileNotFound);
  }
  const std::optional<std::string> given_name = body_text(context.body, "fileName");
  // The given name replaces the stored one only if something is left of it after attachment_name;
  // otherwise the attachment keeps the name it was found with.
  if (std::string name = attachment_name(given_name.value_or("")); !name.empty()) {
    (*attachment)->file_name = std::move(name);
  }
  return std::move(**attachment);
}

Reply add_attachment(const ContractSettingsRoutesDeps& deps, RequestContext& context) {
  auto seen = attachment_manager(deps, context);
  if (auto* refused = std::get_if<Reply>(&seen)) {
    return std::move(*refused);
  }
  // This refers into seen, so seen must stay alive and unmoved while the id is in use.
  const std::string& contract_id = std::get<SeenContract>(seen).row.id;
  // The fields are checked before the file is looked up. Empty text or the one allowed value
  // passes, so a documentType of "general" is accepted and "drawing" gets a 400, as does a field
  // for which body_text returns nothing.
  for (const auto& [field, allowed] :
       {std::pair{"documentType", kDocumentType}, std::pair{"visibility", kVisibility}}) {
    const std::optional<std::string> value = body_text(context.body, field);
    if (!value || (!value->empty() && *value != allowed)) {
      return failure(400, text::kBadRequest);
    }
  }
  auto made = stored_file_attachment(deps, context, contract_id);
  if (auto* refused = std::get_if<Reply>(&made)) {
    return std::move(*refused);
  }
  Attachment& attachment = std::get<Attachment>(made);
  // The owner and author come from the contract that was checked and the signed-in user, so the
  // body cannot attach a file to another record or in another name.
  attachment.record_id = contract_id;
  attachment.created_by = context.user->id;
  // The timeline event goes to the store in the same call as the attachment, with the final file
  // name, after any renaming above.
  auto added =
      ContractSettingsStore(deps.storage)
          .add_attachment(attachment,
                          contract_event(context, contract_id, "contract.attachment.created",
                                         {{"fileName", attachment.file_name}}));
  if (!added) {
    return contract_settings_error(deps, "adding an attachment", added.error());
  }
  return success(
      {{"attachment", attachment_json(*added, *context.user)}, {"message", kAttachmentAdded}});
}

// Serves both DELETE routes. The flag is handed to the store with the ids and also picks the
// message in the reply.
Reply remove(const ContractSettingsRoutesDeps& deps, RequestContext& context, bool reference) {
  auto seen = attachment_manager(deps, context);
  if (auto* refused = std::get_if<Reply>(&seen)) {
    return std::move(*refused);
  }
  const std::string& contract_id = std::get<SeenContract>(seen).row.id;
  const std::string attachment_id = attachment_id_of(context);
  if (attachment_id.empty()) {
    return failure(400, "attachmentId is required");
  }
  // The request carries only an id, so the event is built in a callback from the attachment the
  // store hands over. The payload names a reference type only when that attachment has one.
  auto removed =
      ContractSettingsStore(deps.storage)
          .remove_attachment(contract_id, attachment_id, reference, [&](const Attachment& gone) {
            nlohmann::json payload = {{"fileName", gone.file_name}};
            if (gone.reference_type) {
              payload["referenceType"] = *gone.reference_type;
            }
            return contract_event(context, contract_id, "contract.attachment.deleted",
                                  std::move(payload));
          });
  if (!removed) {
    return contract_settings_error(deps, "removing an attachment", removed.error());
  }
  // The store call worked but removed nothing, which is a 404 and not a server error.
  if (!*removed) {
    return failure(404, text::kAttachmentNotFound);
  }
  return success({{"message", reference ? kReferenceRemoved : kAttachmentRemoved}});
}

Reply list_references(const ContractSettingsRoutesDeps& deps, RequestContext& context) {
  // Listing asks only for a contract the caller can see. It skips attachment_manager, so
  // references stay readable in an archived project and for viewers who may not change them.
  auto seen = seen_contract(deps, context);
  if (auto* refused = std::get_if<Reply>(&seen)) {
    return std::move(*refused);
  }
  auto attachments = deps.storage.list_attachments(std::get<SeenContract>(seen).row.id);
  if (!attachments) {
    return contract_settings_error(deps, "listing references", attachments.error());
  }
  nlohmann::json data = nlohmann::json::array();
  // Files and references come back in one list, and a reference type is what tells them apart.
  // Without this test the stored files would be listed as references with empty ids.
  for (const Attachment& attachment : *attachments) {
    if (attachment.reference_type) {
      data.push_back(reference_json(attachment));
    }
  }
  return success_data(std::move(data));
}

// A reference to a record of this project that the caller may see; its size and type are the
// record's own, its name the one the dialog made (else the record's).
Reply add_reference(const ContractSettingsRoutesDeps& deps, RequestContext& context) {
  auto seen = attachment_manager(deps, context);
  if (auto* refused = std::get_if<Reply>(&seen)) {
    return std::move(*refused);
  }
  const std::string& contract_id = std::get<SeenContract>(seen).row.id;
  const std::optional<std::string> type = body_text(context.body, "referenceType");
  const std::optional<std::string> reference_id = body_text(context.body, "referenceId");
  const std::optional<std::string> label = body_text(context.body, "fileName");
  // All three fields are required, but only the id is refused when empty. An empty type is left to
  // the kind lookup below, and an empty label to the resolver, which then has no name from the
  // dialog to use.
  if (!type || !reference_id || !label || reference_id->empty()) {
    return failure(400, text::kBadRequest);
  }
  // An unknown kind is the request's mistake and gets a 400 before any record is read; a known
  // kind whose record cannot be found gets a 404.
  if (find_reference_kind(*type) == nullptr) {
    return failure(400, text::kUnknownReferenceType);
  }
  // The resolver is given the caller's project, permissions and identity along with the reference,
  // so the lookup is made for this caller and not just by id.
  auto found = referenced_record_attachment(deps.storage,
                                            {*context.project, context.permissions, &*context.user},
                                            ReferenceRequest{*type, *reference_id}, *label);
  if (!found) {
    return contract_settings_error(deps, "resolving a reference", found.error());
  }
  if (!*found) {
    return failure(404, text::kReferencedRecordNotFound);
  }
  // As with files, the contract and the author are set here and not taken from the body.
  Attachment& attachment = **found;
  attachment.record_id = contract_id;
  attachment.created_by = context.user->id;
  auto added =
      ContractSettingsStore(deps.storage)
          .add_attachment(
              attachment,
              contract_event(context, contract_id, "contract.attachment.created",
                             {{"fileName", attachment.file_name}, {"referenceType", *type}}));
  if (!added) {
    return contract_settings_error(deps, "adding a reference", added.error());
  }
  return success({{"attachment", reference_json(*added)}, {"message", kReferenceAttached}});
}

// Puts every attachment route under the same contract path with project member access, so the
// handlers can rely on the context's project and user. Only the method, the ending, the
// permission, the body kind and the handler vary.
Route contract_route(std::string method, std::string_view rest,
                     std::optional<PermissionRequirement> permission, BodyKind body,
                     Handler handler) {
  return Route{std::move(method),
               "/api/contracts/{organisationId}/{projectId}/{contractId}" + std::string(rest),
               Access::project_member,
               std::move(permission),
               false,
               body,
               std::move(handler)};
}

}  // namespace

std::vector<Route> contract_attachment_routes(const ContractSettingsRoutesDeps& deps) {
  // Reading needs the view code; writes are decided per contract (host editors, or partners
  // whose policy lets them manage attachments).
  const PermissionRequirement view{"contracts", "can_view_contracts"};
  // The view permission on the write routes is only the first gate, and attachment_manager makes
  // the real decision. Asking for an edit permission here would shut out partners, who never get
  // can_edit but may manage attachments through their policy. Each handler keeps its own copy of
  // deps.
  return {
      contract_route("POST", "/attachments", view, BodyKind::json,
                     [deps](RequestContext& c) { return add_attachment(deps, c); }),
      contract_route("DELETE", "/attachments", view, BodyKind::json,
                     [deps](RequestContext& c) { return remove(deps, c, false); }),
      contract_route("GET", "/reference-attachments", view, BodyKind::none,
                     [deps](RequestContext& c) { return list_references(deps, c); }),
      contract_route("POST", "/reference-attachments", view, BodyKind::json,
                     [deps](RequestContext& c) { return add_reference(deps, c); }),
      contract_route("DELETE", "/reference-attachments", view, BodyKind::json,
                     [deps](RequestContext& c) { return remove(deps, c, true); }),
  };
}

}  // namespace ostrel::service
