/*
 * Issues random tokens and trades them for sessions. The plain token goes to the client while
 * storage sees only its SHA-256, so a presented token is hashed again to look it up. Exchange and
 * restore share one path: check the shape, let storage resolve the hash to a user, then attach a
 * new session to the reply.
 */
#include "auth/session_tokens.hpp"

#include "auth/account_forms.hpp"
#include "auth/session_reply.hpp"
#include "core/clock.hpp"
#include "core/digests.hpp"
#include "core/log.hpp"
#include "core/random_ids.hpp"
#include "storage/storage.hpp"

namespace ostrel::service {

// The caller receives the only plain copy, and only after the hash has been stored.
Result<std::string> issue_sign_in_token(Storage& storage, const std::string& user_id) {
  std::string token = random_token();
  if (auto stored = storage.create_account_token(TokenPurpose::sign_in, sha256_hex(token), user_id,
                                                 to_iso(Clock::now() + kSignInTokenLifetime));
      !stored) {
    return stored.error();
  }
  return token;
}

Reply SessionTokens::internal_error(std::string_view what, const Error& error) {
  log_.error("session tokens: " + std::string(what) + ": " + error.message);
  return no_store(failure(500, text::kInternalError));
}

Reply SessionTokens::exchange(RequestContext& context) {
  const Reply invalid = no_store(failure(400, text::kInvalidOrExpiredToken));
  const std::string token = string_field(context.body, "token");
  // Malformed input is turned away before any hashing or storage call.
  if (!is_random_token(token)) {
    return invalid;
  }
  // The result has two layers: a failed call is answered with 500, while a successful call without
  // a user means the token was not accepted and gets the 400.
  auto user_id = storage_.take_account_token(TokenPurpose::sign_in, sha256_hex(token), now_iso());
  if (!user_id) {
    return internal_error("taking a sign-in token", user_id.error());
  }
  if (!*user_id) {
    return invalid;
  }
  auto user = storage_.find_user(**user_id);
  if (!user) {
    return internal_error("looking up the user", user.error());
  }
  // A token whose user can't be found gets the same answer as a bad token.
  if (!*user) {
    return invalid;
  }
  nlohmann::json fields = nlohmann::json::object();
  // The field is sent only while onboarding is unfinished; otherwise the reply has no returnTo.
  if (!(*user)->onboarding_completed) {
    fields["returnTo"] = "/onboarding";
  }
  auto reply = with_new_session(sessions_, context, (*user)->id, success(std::move(fields)), log_);
  if (!reply) {
    return internal_error("starting a session", reply.error());
  }
  return no_store(std::move(*reply));
}

Reply SessionTokens::issue_device_token(RequestContext& context) {
  const std::string token = random_token();
  // No expiry is given, unlike the two minutes of a sign-in token.
  if (auto stored = storage_.create_account_token(TokenPurpose::device, sha256_hex(token),
                                                  context.user->id, std::nullopt);
      !stored) {
    return internal_error("storing a device token", stored.error());
  }
  return no_store(success({{"deviceToken", token}}));
}

Reply SessionTokens::restore(RequestContext& context) {
  const Reply invalid = no_store(failure(401, text::kInvalidDeviceToken));
  const std::string token = string_field(context.body, "deviceToken");
  if (!is_random_token(token)) {
    return invalid;
  }
  // The replacement is made first because storage takes the old and new hashes in one call. Its
  // plain form leaves only in the success reply, and the client must keep it in place of the token
  // it sent.
  const std::string replacement = random_token();
  auto user_id = storage_.rotate_device_token(sha256_hex(token), sha256_hex(replacement));
  if (!user_id) {
    return internal_error("replacing a device token", user_id.error());
  }
  if (!*user_id) {
    return invalid;
  }
  auto reply = with_new_session(sessions_, context, **user_id,
                                success({{"newDeviceToken", replacement}}), log_);
  if (!reply) {
    return internal_error("starting a session", reply.error());
  }
  return no_store(std::move(*reply));
}

Reply SessionTokens::linked_accounts(RequestContext& context) {
  auto accounts = storage_.list_external_accounts(context.user->id);
  if (!accounts) {
    return internal_error("listing linked accounts", accounts.error());
  }
  // Starting from nulls makes a provider without a linked account appear as null instead of being
  // absent.
  nlohmann::json fields = {{"google", nullptr}, {"microsoft", nullptr}, {"apple", nullptr}};
  for (const ExternalAccount& account : *accounts) {  // newest first
    // Only an empty slot is filled, so with two Google accounts the newer one stays. This relies
    // on the list's order. A provider outside the three gets a slot of its own, since operator[]
    // creates it as null.
    auto& slot = fields[account.provider];
    if (slot.is_null()) {
      slot = {{"email", account.email}, {"name", account.name}};
    }
  }
  return no_store(success(std::move(fields)));
}

}  // namespace ostrel::service
