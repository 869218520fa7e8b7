/*
 * Lets signed-in users change their own picture and time zone, and serves a user's picture by id.
 * The changing handlers rely on context.user, which the authoriser sets before they run. A picture
 * lives in two places, a file in the store and its key in storage, and uploads write the file
 * first, then the record, and only then remove the old file, so that the record does not name a
 * file not yet written.
 */
#include "account/account_routes.hpp"

#include "account/picture_upload.hpp"
#include "account/time_zones.hpp"
#include "account/user_json.hpp"
#include "core/log.hpp"
#include "core/random_ids.hpp"
#include "files/file_store.hpp"
#include "http/dispatcher.hpp"
#include "storage/storage.hpp"

namespace ostrel::service {

namespace {

// Pictures live outside the areas the stored-file routes accept, so no upload there can
// replace one and no key there reads one.
constexpr std::string_view kAvatarArea = "profile-pictures";

// The error's own text goes only to the log; the client gets the general message.
Reply internal_error(Log& log, std::string_view what, const Error& error) {
  log.error("account settings: " + std::string(what) + ": " + error.message);
  return failure(500, text::kInternalError);
}

// A failure here is logged and not returned, because no record points at the file any more and a
// leftover costs only space. No key means there was no earlier picture.
void remove_old_picture(const AccountRoutesDeps& deps, const std::optional<std::string>& key) {
  if (!key) {
    return;
  }
  if (auto removed = deps.files.remove(*key); !removed) {
    deps.log.error("account settings: removing an old picture: " + removed.error().message);
  }
}

Reply upload_avatar(const AccountRoutesDeps& deps, RequestContext& context) {
  std::string bytes;
  // When there is no refusal, checked.type must be set, as it is dereferenced below without a
  // test.
  const CheckedPicture checked = check_picture(context.upload, kMaxAvatarBytes, bytes);
  if (checked.refusal) {
    return *checked.refusal;
  }
  // The random part gives every upload a fresh key, so the current picture is not overwritten and
  // stays readable until the record is switched.
  const std::string key = std::string(kAvatarArea) + "/" + context.user->id + "/" + random_id() +
                          "." + std::string(checked.type->extension);
  if (auto stored = store_picture(deps.files, key, bytes); !stored) {
    return internal_error(deps.log, "storing a picture", stored.error());
  }
  auto previous = deps.storage.set_avatar(
      context.user->id, StoredAvatar{key, std::string(checked.type->content_type)});
  if (!previous) {
    // The new picture was not recorded, so it is the new file that has to go, not the old one.
    remove_old_picture(deps, key);
    return internal_error(deps.log, "recording a picture", previous.error());
  }
  remove_old_picture(deps, *previous);
  return success({{"avatarUrl", avatar_url(context.user->id)}});
}

Reply delete_avatar(const AccountRoutesDeps& deps, RequestContext& context) {
  // Clearing the record first means that a failure in between leaves a stray file and not a record
  // of a missing one. With nothing recorded, the request still succeeds.
  auto previous = deps.storage.clear_avatar(context.user->id);
  if (!previous) {
    return internal_error(deps.log, "removing a picture", previous.error());
  }
  remove_old_picture(deps, *previous);
  return success();
}

Reply read_avatar(const AccountRoutesDeps& deps, RequestContext& context) {
  // The key must match the {userId} placeholder in the route's path, since at() throws when it is
  // absent.
  auto avatar = deps.storage.find_avatar(context.params.at("userId"));
  if (!avatar) {
    return internal_error(deps.log, "looking up a picture", avatar.error());
  }
  if (!*avatar) {
    return failure(404, text::kNotFound);
  }
  // no-cache lets a browser keep the picture but makes it ask again before reuse, which is needed
  // because the address is built from the user id alone and does not change with a new picture.
  auto reply =
      picture_reply(deps.files, (*avatar)->key, (*avatar)->content_type, "private, no-cache");
  if (!reply) {
    return internal_error(deps.log, "opening a picture", reply.error());
  }
  if (!*reply) {
    deps.log.error("account settings: picture " + (*avatar)->key + " is recorded but missing");
    return failure(404, text::kNotFound);
  }
  return std::move(**reply);
}

Reply set_timezone(const AccountRoutesDeps& deps, RequestContext& context) {
  const auto found = context.body.is_object() ? context.body.find("timezone") : context.body.end();
  if (!context.body.is_object() || found == context.body.end() || !found->is_string() ||
      !is_known_time_zone(found->get_ref<const std::string&>())) {
    return failure(400, text::kInvalidTimeZone);
  }
  if (auto saved = deps.storage.set_timezone(context.user->id, found->get<std::string>()); !saved) {
    return internal_error(deps.log, "saving a time zone", saved.error());
  }
  return success();
}

}  // namespace

std::vector<Route> account_routes(const AccountRoutesDeps& deps) {
  // Each handler captures its own copy of deps, so the argument may go away, but whatever deps
  // refers to must outlive the routes.
  return {
      Route{"POST", "/api/settings/account/profile/avatar", Access::signed_in, std::nullopt, false,
            BodyKind::multipart,
            [deps](RequestContext& context) { return upload_avatar(deps, context); }},
      Route{"DELETE", "/api/settings/account/profile/avatar", Access::signed_in, std::nullopt,
            false, BodyKind::none,
            [deps](RequestContext& context) { return delete_avatar(deps, context); }},
      Route{"GET", "/api/users/{userId}/avatar", Access::signed_in, std::nullopt, false,
            BodyKind::none, [deps](RequestContext& context) { return read_avatar(deps, context); }},
      Route{"POST", "/api/settings/timezone", Access::signed_in, std::nullopt, false,
            BodyKind::json,
            [deps](RequestContext& context) { return set_timezone(deps, context); }},
  };
}

}  // namespace ostrel::service
