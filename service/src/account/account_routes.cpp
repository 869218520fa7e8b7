#include "account/account_routes.hpp"

#include "account/image_types.hpp"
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

Reply internal_error(Log& log, std::string_view what, const Error& error) {
  log.error("account settings: " + std::string(what) + ": " + error.message);
  return failure(500, text::kInternalError);
}

struct ReceivedPicture {
  bool complete = false;
  bool has_file = false;
  bool too_large = false;
  std::string bytes;
};

ReceivedPicture receive_picture(UploadSource& upload) {
  ReceivedPicture received;
  bool in_file = false;
  std::uint64_t dropped = 0;
  received.complete = upload.read(
      [&](const UploadSource::Part& part) {
        in_file = part.name == "file" && !received.has_file;
        received.has_file = received.has_file || in_file;
        return true;
      },
      [&](const char* data, std::size_t length) {
        if (!in_file) {
          return true;
        }
        if (received.too_large || received.bytes.size() + length > kMaxAvatarBytes) {
          // Read on (up to a point) and drop the rest, so that the client gets the answer.
          received.too_large = true;
          received.bytes.clear();
          dropped += length;
          return dropped <= kDrainLimit;
        }
        received.bytes.append(data, length);
        return true;
      });
  return received;
}

void remove_old_picture(const AccountRoutesDeps& deps, const std::optional<std::string>& key) {
  if (!key) {
    return;
  }
  if (auto removed = deps.files.remove(*key); !removed) {
    deps.log.error("account settings: removing an old picture: " + removed.error().message);
  }
}

Reply upload_avatar(const AccountRoutesDeps& deps, RequestContext& context) {
  if (context.upload == nullptr || !context.upload->is_multipart()) {
    return failure(400, text::kAvatarWrongType);
  }
  const ReceivedPicture received = receive_picture(*context.upload);
  if (received.too_large) {
    return failure(413, text::kAvatarTooLarge);
  }
  if (!received.complete) {
    return failure(400, "The upload was incomplete");
  }
  const auto type = received.has_file ? profile_image_type(received.bytes) : std::nullopt;
  if (!type) {
    return failure(400, text::kAvatarWrongType);
  }
  const std::string key = std::string(kAvatarArea) + "/" + context.user->id + "/" + random_id() +
                          "." + std::string(type->extension);
  auto incoming = deps.files.receive();
  if (!incoming) {
    return internal_error(deps.log, "receiving a picture", incoming.error());
  }
  if (!(*incoming)->write(received.bytes.data(), received.bytes.size())) {
    return internal_error(deps.log, "writing a picture", make_error("write failed"));
  }
  if (auto finished = (*incoming)->finish(); !finished) {
    return internal_error(deps.log, "writing a picture", finished.error());
  }
  if (auto placed = deps.files.place(**incoming, key); !placed) {
    return internal_error(deps.log, "placing a picture", placed.error());
  }
  auto previous =
      deps.storage.set_avatar(context.user->id, StoredAvatar{key, std::string(type->content_type)});
  if (!previous) {
    remove_old_picture(deps, key);
    return internal_error(deps.log, "recording a picture", previous.error());
  }
  remove_old_picture(deps, *previous);
  return success({{"avatarUrl", avatar_url(context.user->id)}});
}

Reply delete_avatar(const AccountRoutesDeps& deps, RequestContext& context) {
  auto previous = deps.storage.clear_avatar(context.user->id);
  if (!previous) {
    return internal_error(deps.log, "removing a picture", previous.error());
  }
  remove_old_picture(deps, *previous);
  return success();
}

Reply read_avatar(const AccountRoutesDeps& deps, RequestContext& context) {
  auto avatar = deps.storage.find_avatar(context.params.at("userId"));
  if (!avatar) {
    return internal_error(deps.log, "looking up a picture", avatar.error());
  }
  if (!*avatar) {
    return failure(404, text::kNotFound);
  }
  auto opened = deps.files.open_file((*avatar)->key);
  if (!opened) {
    return internal_error(deps.log, "opening a picture", opened.error());
  }
  if (!*opened) {
    deps.log.error("account settings: picture " + (*avatar)->key + " is recorded but missing");
    return failure(404, text::kNotFound);
  }
  Reply reply;
  reply.file = std::move(*opened);
  reply.content_type = (*avatar)->content_type;
  reply.with_header("X-Content-Type-Options", "nosniff");
  reply.with_header("Content-Security-Policy", "sandbox");
  reply.with_header("Cache-Control", "private, no-cache");
  return reply;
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
