/*
 * Handles requests about organisations, from their creation to the caller's active choice. A
 * handler parses the body or checks the upload, calls storage, and maps the outcome to a reply:
 * storage errors are logged and become a 500, while refusals carry their own status and text. Most
 * permission needs are stated in the route table at the end, but some handlers check access
 * themselves because the organisation is named in the body or the image path. Logo handlers also
 * keep the database row and the file on disk in step, which fixes the order of their calls.
 */
#include "organisations/organisation_routes.hpp"

#include "account/account_routes.hpp"
#include "account/picture_upload.hpp"
#include "auth/account_forms.hpp"
#include "commercial_settings/settings_defaults.hpp"
#include "context/context_json.hpp"
#include "core/log.hpp"
#include "core/random_ids.hpp"
#include "files/context_images.hpp"
#include "files/file_store.hpp"
#include "organisations/organisation_access.hpp"
#include "organisations/organisation_form.hpp"
#include "storage/settings_store.hpp"
#include "storage/storage.hpp"

namespace ostrel::service {

namespace {

// Given to the route table, so these handlers run with the requirement already attached to their
// route.
const PermissionRequirement kManageSettings{"settings", "can_manage_settings"};
// Checked inside create_tool_defaults instead, because that route names its organisation in the
// body.
const PermissionRequirement kManageTools{"tools", "can_manage_tools"};

// What a new organisation's tools start with. Its contract types are commercial settings
// (default_entries), made with these.
const ToolDefaults& default_tool_settings() {
  // Built on the first call and shared afterwards; a function-local static is initialised once
  // even when several threads arrive together. The first list starts empty.
  static const ToolDefaults defaults{
      {},
      {"General Correspondence", "Request for Information", "Notice", "Instruction"},
      {"Drawing", "Specification", "Report", "Certificate"},
  };
  return defaults;
}

// The error's own message goes to the log only, and the client gets the general text, so storage
// details do not reach the reply.
Reply internal_error(const OrganisationRoutesDeps& deps, std::string_view what,
                     const Error& error) {
  deps.log.error("organisations: " + std::string(what) + ": " + error.message);
  return failure(500, text::kInternalError);
}

Reply create(const OrganisationRoutesDeps& deps, RequestContext& context) {
  auto form = parse_new_organisation(context.body);
  if (auto* problem = std::get_if<FormProblem>(&form)) {
    return failure(400, *problem);
  }
  auto created =
      deps.storage.create_organisation_for(std::get<NewOrganisation>(form), context.user->id);
  // The result has two layers: a failed call is a 500, while a successful call holding no
  // organisation means a duplicate and is a 409. The outer layer must be tested before it is
  // dereferenced.
  if (!created) {
    return internal_error(deps, "creating an organisation", created.error());
  }
  if (!*created) {
    return failure(409, text::kIdenticalOrganisation);
  }
  return success_data({{"id", (*created)->id}});
}

Reply patch_details(const OrganisationRoutesDeps& deps, RequestContext& context) {
  auto form = parse_organisation_details(context.body);
  if (auto* problem = std::get_if<FormProblem>(&form)) {
    return failure(400, *problem);
  }
  const auto& details = std::get<OrganisationDetails>(form);
  // The optionals go to storage as parsed, so a field that was not sent arrives as an empty
  // optional rather than as empty text.
  if (auto saved = deps.storage.update_organisation_profile(
          context.organisation->id, details.discipline, details.mail_prefix);
      !saved) {
    return internal_error(deps, "saving details", saved.error());
  }
  return success();
}

Reply save_address(const OrganisationRoutesDeps& deps, RequestContext& context) {
  auto form = parse_office_address(context.body);
  if (auto* problem = std::get_if<FormProblem>(&form)) {
    return failure(400, *problem);
  }
  if (auto saved = deps.storage.update_organisation_office(context.organisation->id,
                                                           std::get<Address>(form));
      !saved) {
    return internal_error(deps, "saving the office", saved.error());
  }
  return success();
}

// The logo's place on disk when the stored value is a logo this service keeps for the
// organisation, else nothing (an outside URL, say).
std::optional<std::string> own_logo_place(const std::string& organisation_id,
                                          const std::optional<std::string>& logo) {
  // The closing slash matters: without it, the prefix for organisation "1" would also match a key
  // kept for organisation "12".
  const std::string prefix = std::string(kOrganisationImageKeyArea) + "/" + organisation_id + "/";
  // rfind with position 0 can match only at the start, which makes it a prefix test that does not
  // search the rest of the text.
  if (!logo || logo->rfind(prefix, 0) != 0) {
    return std::nullopt;
  }
  // What follows the prefix is the bare file name: for organisation "o1", the area followed by
  // "/o1/logo-x.png" leaves "logo-x.png". Names without a known picture type are turned down next.
  const std::string name = logo->substr(prefix.size());
  if (!picture_content_type(name)) {
    return std::nullopt;
  }
  return organisation_picture_place(organisation_id, name);
}

// Clean-up is best effort. A failed removal is logged and not returned, because by then the reply
// is already decided by the database step.
void remove_logo_file(const OrganisationRoutesDeps& deps, const std::string& organisation_id,
                      const std::optional<std::string>& logo) {
  if (const auto place = own_logo_place(organisation_id, logo)) {
    if (auto removed = deps.files.remove(*place); !removed) {
      deps.log.error("organisations: removing an old logo: " + removed.error().message);
    }
  }
}

std::optional<Reply> refuse_other_image_type(const RequestContext& context) {
  // A request without a type counts as "logo"; any other value gets a 400.
  if (context.query_value("type").value_or("logo") != "logo") {
    return failure(400, "Invalid image type");
  }
  return std::nullopt;
}

// Writes the new file first, then records its key, and removes the old file last. In that order
// the row does not point at a file yet to be written, and the old logo stays on disk until its
// replacement is recorded.
Reply upload_logo(const OrganisationRoutesDeps& deps, RequestContext& context) {
  if (auto refused = refuse_other_image_type(context)) {
    return *refused;
  }
  std::string bytes;
  // check_picture fills bytes as well as the verdict, and the type is used only once the refusal
  // has been ruled out.
  const CheckedPicture checked = check_picture(context.upload, kMaxAvatarBytes, bytes);
  if (checked.refusal) {
    return *checked.refusal;
  }
  const std::string& organisation_id = context.organisation->id;
  // A fresh random name per upload keeps the new file from overwriting the current logo and gives
  // the image a new URL, so cached copies of the old one are not shown in its place.
  const std::string name = "logo-" + random_id() + "." + std::string(checked.type->extension);
  const std::string key =
      std::string(kOrganisationImageKeyArea) + "/" + organisation_id + "/" + name;
  if (auto stored =
          store_picture(deps.files, organisation_picture_place(organisation_id, name), bytes);
      !stored) {
    return internal_error(deps, "storing a logo", stored.error());
  }
  // Sets the new key and returns the one it replaced, which is needed below to find the old file.
  auto previous = deps.storage.set_organisation_logo(organisation_id, key);
  if (!previous) {
    // The row was not changed, so the file just stored has no owner and is taken away again.
    remove_logo_file(deps, organisation_id, key);
    return internal_error(deps, "recording a logo", previous.error());
  }
  remove_logo_file(deps, organisation_id, *previous);
  // The key is appended to the image path, so its leading area has to match the literal segment in
  // the read_image route.
  return success({{"imageUrl", "/api/organisations/image/" + key}});
}

Reply delete_logo(const OrganisationRoutesDeps& deps, RequestContext& context) {
  if (auto refused = refuse_other_image_type(context)) {
    return *refused;
  }
  // The row is cleared before the file is removed, so a storage error leaves the logo intact.
  auto previous = deps.storage.set_organisation_logo(context.organisation->id, std::nullopt);
  if (!previous) {
    return internal_error(deps, "removing a logo", previous.error());
  }
  remove_logo_file(deps, context.organisation->id, *previous);
  return success();
}

Reply read_image(const OrganisationRoutesDeps& deps, RequestContext& context) {
  const std::string& organisation_id = context.params.at("organisationId");
  const std::string& name = context.params.at("name");
  const auto content_type = picture_content_type(name);
  // Both values come from the URL and end up in a disk path, so they are checked before any lookup
  // or path is built.
  if (!is_plain_id(organisation_id) || !content_type) {
    return failure(404, text::kNotFound);
  }
  auto allowed =
      deps.storage.belongs_to_organisation_or_its_projects(organisation_id, context.user->id);
  if (!allowed) {
    return internal_error(deps, "checking an image reader", allowed.error());
  }
  // A caller outside the organisation and its projects gets the same 404 as for a missing image,
  // so the reply does not reveal that one exists.
  if (!*allowed) {
    return failure(404, text::kNotFound);
  }
  // The cache header lets the reader's own browser reuse the image for 300 seconds, that is five
  // minutes, but keeps shared caches from storing it, since access depends on who asks.
  auto reply = picture_reply(deps.files, organisation_picture_place(organisation_id, name),
                             *content_type, "private, max-age=300");
  if (!reply) {
    return internal_error(deps, "opening an image", reply.error());
  }
  if (!*reply) {
    return failure(404, text::kNotFound);
  }
  // The first dereference opens the result and the second the optional; both were tested above.
  return std::move(**reply);
}

Reply create_tool_defaults(const OrganisationRoutesDeps& deps, RequestContext& context) {
  auto access =
      organisation_access(deps.storage, deps.log, string_field(context.body, "organisationId"),
                          *context.user, kManageTools);
  if (auto* refused = std::get_if<Reply>(&access)) {
    // The pointer refers to a Reply inside the variant, so without std::move the return would copy
    // it.
    return std::move(*refused);
  }
  const auto& organisation = std::get<OrganisationAccess>(access).organisation;
  auto made = deps.storage.create_tool_defaults(organisation.id, default_tool_settings());
  if (!made) {
    return internal_error(deps, "creating tool defaults", made.error());
  }
  // Contract types are added only when this call made the tool defaults. Otherwise nothing more is
  // written and the answer is still success.
  if (*made) {
    auto types =
        SettingsStore(deps.storage)
            .create_missing_entries(default_entries(SettingKind::contract_type, organisation.id));
    if (!types) {
      return internal_error(deps, "creating default contract types", types.error());
    }
  }
  return success();
}

Reply user_organisations(const OrganisationRoutesDeps& deps, RequestContext& context) {
  auto memberships = deps.storage.list_member_organisations(context.user->id);
  if (!memberships) {
    return internal_error(deps, "listing memberships", memberships.error());
  }
  // Starting from an explicit array makes a caller with no memberships get [] rather than null.
  nlohmann::json organisations = nlohmann::json::array();
  for (const MemberOrganisation& member : *memberships) {
    organisations.push_back({{"organisationId", member.organisation.id},
                             {"organisation",
                              {{"name", member.organisation.name},
                               {"logoUrl", optional_text_json(member.organisation.logo)}}}});
  }
  return success({{"organisations", std::move(organisations)}});
}

Reply set_active(const OrganisationRoutesDeps& deps, RequestContext& context) {
  const std::string organisation_id = string_field(context.body, "organisationId");
  // An empty id gets the same 403 as an organisation the caller is not in, without a storage call.
  if (organisation_id.empty()) {
    return failure(403, text::kNotOrganisationMember);
  }
  auto organisation = deps.storage.set_active_organisation(context.user->id, organisation_id);
  if (!organisation) {
    return internal_error(deps, "setting the active organisation", organisation.error());
  }
  // Storage finds and sets in one call; an empty result means that the choice was refused.
  if (!*organisation) {
    return failure(403, text::kNotOrganisationMember);
  }
  return success({{"organisationId", (*organisation)->id},
                  {"organisationName", (*organisation)->name},
                  {"message", "Active organisation updated"}});
}

}  // namespace

// Each handler captures deps by value, but the struct holds references, so the storage, file store
// and log must outlive the returned routes.
std::vector<Route> organisation_routes(const OrganisationRoutesDeps& deps) {
  return {
      Route{"POST", "/api/organisations", Access::signed_in, std::nullopt, false, BodyKind::json,
            [deps](RequestContext& context) { return create(deps, context); }},
      Route{"PATCH", "/api/organisations/{organisationId}", Access::organisation_member,
            kManageSettings, false, BodyKind::json,
            [deps](RequestContext& context) { return patch_details(deps, context); }},
      Route{"POST", "/api/organisations/{organisationId}/settings/address",
            Access::organisation_member, kManageSettings, false, BodyKind::json,
            [deps](RequestContext& context) { return save_address(deps, context); }},
      Route{"POST", "/api/organisations/image", Access::organisation_member, kManageSettings, false,
            BodyKind::multipart,
            [deps](RequestContext& context) { return upload_logo(deps, context); }},
      Route{"DELETE", "/api/organisations/image", Access::organisation_member, kManageSettings,
            false, BodyKind::none,
            [deps](RequestContext& context) { return delete_logo(deps, context); }},
      Route{"GET", "/api/organisations/image/organisations/{organisationId}/{name}",
            Access::signed_in, std::nullopt, false, BodyKind::none,
            [deps](RequestContext& context) { return read_image(deps, context); }},
      Route{"POST", "/api/tool-defaults", Access::signed_in, std::nullopt, false, BodyKind::json,
            [deps](RequestContext& context) { return create_tool_defaults(deps, context); }},
      Route{"GET", "/api/organisations/user", Access::signed_in, std::nullopt, false,
            BodyKind::none,
            [deps](RequestContext& context) { return user_organisations(deps, context); }},
      Route{"POST", "/api/settings/profile/organisation/set-active", Access::signed_in,
            std::nullopt, false, BodyKind::json,
            [deps](RequestContext& context) { return set_active(deps, context); }},
  };
}

}  // namespace ostrel::service
