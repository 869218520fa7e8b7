/*
 * Handles the password side of accounts: sign-in, sign-up, address verification, password reset
 * and sign-out. A handler that takes a form parses it first, then asks a throttle, and only then
 * reads or changes the storage, so bad or excessive requests stop early. Sign-up leads to a mailed
 * code, and a session starts only in login for a verified account or in verify_email once the code
 * is accepted. Storage, mail and session failures go through internal_error, except in
 * send_code_if_allowed, which only logs them. Every reply passes through no_store.
 */
#include "auth/credentials.hpp"

#include "access/sessions.hpp"
#include "auth/account_forms.hpp"
#include "auth/account_mail.hpp"
#include "auth/session_reply.hpp"
#include "core/clock.hpp"
#include "core/digests.hpp"
#include "core/log.hpp"
#include "core/passwords.hpp"
#include "core/random_ids.hpp"
#include "http/url.hpp"
#include "mail/outbox.hpp"
#include "storage/storage.hpp"

namespace ostrel::service {

namespace {

constexpr auto kResetLinkLifetime = std::chrono::hours(1);

// Encoded because a character such as "&" or "+" in the address would change how the query is
// read.
std::string verification_path(const std::string& email) {
  return "/auth/verify-email?email=" + percent_encode(email);
}

Reply form_errors(const FieldErrors& errors) {
  return no_store(json_reply(400, form_errors_body(errors)));
}

// Retry-After is never below one second, as a zero would invite the client to try again at once.
Reply too_many(std::string_view text, const Admission& admission) {
  return no_store(failure(429, text).with_header(
      "Retry-After", std::to_string(std::max<long>(1, admission.retry_after.count()))));
}

}  // namespace

// Three separate throttles, so failed sign-ins do not use up the allowance for mail or for code
// checks.
Credentials::Credentials(const AuthRoutesDeps& deps)
    : storage_(deps.storage),
      sessions_(deps.sessions),
      outbox_(deps.outbox),
      origins_(deps.origins),
      log_(deps.log),
      codes_(deps.storage, deps.outbox, deps.codes),
      sign_in_throttle_(deps.limits.sign_in),
      mail_throttle_(deps.limits.mail),
      verification_throttle_(deps.limits.verification) {}

// Made on first use, and call_once lets parallel sign-ins wait for the one hash instead of each
// making their own. A failure is logged and not tried again; login still refuses such accounts,
// because it also demands a stored hash.
const std::string& Credentials::stand_in_hash() {
  std::call_once(stand_in_once_, [this] {
    auto hash = hash_password(random_password());
    if (hash) {
      stand_in_hash_ = std::move(*hash);
    } else {
      log_.error("sign-in: the stand-in password hash could not be made: " + hash.error().message);
    }
  });
  return stand_in_hash_;
}

// The details go to the log, while the client sees only the general text.
Reply Credentials::internal_error(std::string_view what, const Error& error) {
  log_.error("accounts: " + std::string(what) + ": " + error.message);
  return no_store(failure(500, text::kInternalError));
}

// An empty result means the mail may go out, and the attempt has then already been counted. Call
// it once per request.
std::optional<Reply> Credentials::refuse_mail(const std::string& email,
                                              const RequestContext& context) {
  const Admission admission = mail_throttle_.admit(email, context.remote_address, Clock::now());
  if (admission.allowed) {
    return std::nullopt;
  }
  return too_many(text::kTooManyRequests, admission);
}

// Neither a refusal nor a failed mail reaches the caller: login sends the user to the verification
// page in each case.
void Credentials::send_code_if_allowed(const User& user, const RequestContext& context) {
  if (!mail_throttle_.admit(user.email, context.remote_address, Clock::now()).allowed) {
    return;  // the code sent last is still the one to use
  }
  if (auto sent = codes_.send(user); !sent) {
    log_.error("accounts: sending a verification code: " + sent.error().message);
  }
}

Reply Credentials::login(RequestContext& context) {
  auto parsed = parse_sign_in_form(context.body);
  if (const auto* errors = std::get_if<FieldErrors>(&parsed)) {
    return form_errors(*errors);
  }
  const SignInForm& form = std::get<SignInForm>(parsed);

  // Counted before the account is looked up, so guesses at unknown addresses use up the limit as
  // well.
  const Admission admission =
      sign_in_throttle_.admit(form.email, context.remote_address, Clock::now());
  if (!admission.allowed) {
    return too_many(text::kTooManySignInAttempts, admission);
  }

  auto user = storage_.find_user_by_email(form.email);
  if (!user) {
    return internal_error("looking up the account", user.error());
  }
  std::optional<std::string> hash;
  if (*user) {
    auto stored = storage_.password_hash_of((*user)->id);
    if (!stored) {
      return internal_error("reading the password hash", stored.error());
    }
    hash = std::move(*stored);
  }
  // Accounts without a password (external sign-in only) are checked like unknown ones.
  const bool matches = verify_password(hash ? *hash : stand_in_hash(), form.password);
  if (!matches || !hash || !*user) {
    return no_store(failure(400, text::kInvalidCredentials));
  }
  // Done before the verified check, since the password was right even when no session follows.
  sign_in_throttle_.succeeded(form.email, context.remote_address);

  if (!(*user)->verified) {
    // The right password, but the address is not proved yet: a new code, no session.
    send_code_if_allowed(**user, context);
    return no_store(success({{"redirectTo", verification_path(form.email)}}));
  }
  // The session is started and its reply built in one step, so a failure here gives an error
  // instead of a redirect without a session.
  auto reply =
      with_new_session(sessions_, context, (*user)->id,
                       success({{"redirectTo", landing_path(**user, form.return_to)}}), log_);
  if (!reply) {
    return internal_error("starting a session", reply.error());
  }
  return no_store(std::move(*reply));
}

// Three outcomes share one answer: a new account and a claimed pending one are sent a code, and a
// taken address gets a mail to its owner. The caller cannot tell from the redirect whether the
// address was registered.
Reply Credentials::sign_up(RequestContext& context) {
  auto parsed = parse_sign_up_form(context.body);
  if (const auto* errors = std::get_if<FieldErrors>(&parsed)) {
    return form_errors(*errors);
  }
  const SignInForm& form = std::get<SignInForm>(parsed);
  // Asked before hashing, so a refused request does not cost a slow password hash.
  if (auto refused = refuse_mail(form.email, context)) {
    return std::move(*refused);
  }
  // Hashed whether or not the address is taken: both answers cost the same time.
  auto hash = hash_password(form.password);
  if (!hash) {
    return internal_error("hashing a password", hash.error());
  }
  NewUser fresh;
  fresh.email = form.email;
  fresh.password_hash = std::move(*hash);
  auto created = storage_.create_user_if_new(fresh);
  if (!created) {
    return internal_error("creating an account", created.error());
  }
  // Empty when the address already has an account. That is not an error, and the code below
  // decides which kind of account it is.
  if (*created) {
    if (auto sent = codes_.send(**created); !sent) {
      return internal_error("sending a verification code", sent.error());
    }
    return no_store(success({{"redirectTo", verification_path(form.email)}}));
  }
  // Someone invited to a project has an account without a password: signing up completes it,
  // but the password only counts once the mailed code proves the address.
  auto pending = storage_.claim_pending_account(form.email, *fresh.password_hash, form.return_to);
  if (!pending) {
    return internal_error("claiming a pending account", pending.error());
  }
  // Empty here means there was nothing to claim, so the address belongs to an account that is left
  // as it is.
  if (*pending) {
    if (auto sent = codes_.send(**pending); !sent) {
      return internal_error("sending a verification code", sent.error());
    }
  } else if (auto sent =
                 outbox_.send(sign_up_attempt_mail(form.email, link_origin(context, origins_)));
             !sent) {
    return internal_error("mailing the owner of a taken address", sent.error());
  }
  return no_store(success({{"redirectTo", verification_path(form.email)}}));
}

Reply Credentials::verify_email(RequestContext& context) {
  auto parsed = parse_verification_form(context.body);
  if (const auto* errors = std::get_if<FieldErrors>(&parsed)) {
    return form_errors(*errors);
  }
  const VerificationForm& form = std::get<VerificationForm>(parsed);
  // Comes before the address is checked, so malformed addresses count towards the limit too.
  const Admission admission =
      verification_throttle_.admit(form.email, context.remote_address, Clock::now());
  if (!admission.allowed) {
    return too_many(text::kTooManyRequests, admission);
  }
  // Unknown addresses, wrong, used, expired and dead codes all get the same answer.
  const Reply invalid = form_errors({{"token", {std::string(text::kCodeInvalid)}}});
  if (!is_valid_email(form.email)) {
    return invalid;
  }
  auto user = storage_.find_user_by_email(form.email);
  if (!user) {
    return internal_error("looking up the account", user.error());
  }
  if (!*user) {
    return invalid;
  }
  // Read before the check uses the sign-up up: an invited person returns to the project.
  auto return_to = storage_.find_claim_return_path((*user)->id);
  if (!return_to) {
    return internal_error("reading where a sign-up returns to", return_to.error());
  }
  // An error means the check itself could not be made and gives a 500. A code that is merely wrong
  // or expired is a normal result other than accepted.
  auto checked = codes_.check(**user, form.code);
  if (!checked) {
    return internal_error("checking a verification code", checked.error());
  }
  if (*checked != CodeCheck::accepted) {
    return invalid;
  }
  // Clears the failed tries for this address, so earlier typing mistakes do not hinder a later
  // verification.
  verification_throttle_.succeeded(form.email, context.remote_address);
  // Without a stored return path the landing page is worked out from "/".
  auto reply = with_new_session(
      sessions_, context, (*user)->id,
      success({{"redirectTo", landing_path(**user, return_to->value_or("/"))}}), log_);
  if (!reply) {
    return internal_error("starting a session", reply.error());
  }
  return no_store(std::move(*reply));
}

Reply Credentials::send_code(RequestContext& context) {
  const std::string email = normalise_email(string_field(context.body, "email"));
  if (!is_valid_email(email)) {
    return no_store(failure(400, text::kInvalidEmail));
  }
  if (auto refused = refuse_mail(email, context)) {
    return std::move(*refused);
  }
  auto user = storage_.find_user_by_email(email);
  if (!user) {
    return internal_error("looking up the account", user.error());
  }
  // Unknown and already verified addresses are passed over silently and get the same success as
  // one that was mailed, so the answer does not reveal which it was.
  if (*user && !(*user)->verified) {
    if (auto sent = codes_.send(**user); !sent) {
      return internal_error("sending a verification code", sent.error());
    }
  }
  return no_store(success());
}

// Answers success for an unknown address as well, without sending anything, so the call cannot be
// used to ask who has an account.
Reply Credentials::request_reset(RequestContext& context) {
  const std::string email = normalise_email(string_field(context.body, "email"));
  if (!is_valid_email(email)) {
    return no_store(failure(400, text::kInvalidEmail));
  }
  if (auto refused = refuse_mail(email, context)) {
    return std::move(*refused);
  }
  auto user = storage_.find_user_by_email(email);
  if (!user) {
    return internal_error("looking up the account", user.error());
  }
  if (*user) {
    // Only the hash is stored, and the token itself goes out in the link alone. A copy of the
    // database therefore gives no usable links; confirm_reset hashes what it receives to find the
    // entry.
    const std::string token = random_token();
    // Stored before the mail is sent, so a link that arrives already has its entry. A reset asked
    // for at 10:00 expires at 11:00.
    if (auto stored =
            storage_.create_account_token(TokenPurpose::password_reset, sha256_hex(token),
                                          (*user)->id, to_iso(Clock::now() + kResetLinkLifetime));
        !stored) {
      return internal_error("storing a reset token", stored.error());
    }
    const std::string link = link_origin(context, origins_) + "/auth/reset-password?token=" + token;
    if (auto sent = outbox_.send(password_reset_mail((*user)->email, link)); !sent) {
      return internal_error("mailing a reset link", sent.error());
    }
  }
  return no_store(success());
}

// Works in two stages: a cheap lookup turns away dead tokens, then reset_password gets the token
// hash again together with the new password hash. The lookup alone decides nothing, because
// another request may use the token while this one is hashing.
Reply Credentials::confirm_reset(RequestContext& context) {
  auto parsed = parse_new_password_form(context.body);
  if (const auto* errors = std::get_if<FieldErrors>(&parsed)) {
    return form_errors(*errors);
  }
  const NewPasswordForm& form = std::get<NewPasswordForm>(parsed);
  const Reply invalid = form_errors({{"token", {std::string(text::kResetLinkInvalid)}}});
  const std::string token_hash = sha256_hex(form.token);
  // Looked at before the (deliberately slow) password hash, so that made-up tokens cost little.
  auto live = storage_.find_account_token_user(TokenPurpose::password_reset, token_hash, now_iso());
  if (!live) {
    return internal_error("looking up a reset token", live.error());
  }
  if (!*live) {
    return invalid;
  }
  auto hash = hash_password(form.password);
  if (!hash) {
    return internal_error("hashing a password", hash.error());
  }
  // Takes the time afresh, as the hashing since the lookup was slow.
  auto reset = storage_.reset_password(token_hash, now_iso(), *hash);
  if (!reset) {
    return internal_error("resetting a password", reset.error());
  }
  if (!*reset) {
    return invalid;  // used up meanwhile by another request
  }
  // No session is started: the cookie is cleared and the user logs in with the new password.
  return no_store(success({{"redirectTo", "/auth?mode=login"}})
                      .with_header("Set-Cookie", cleared_session_cookie()));
}

Reply Credentials::sign_out(RequestContext& context) {
  if (auto token = session_token_from_cookies(context.header("Cookie"))) {
    // On failure the reply leaves the cookie alone, so the browser still holds the token and can
    // try signing out again.
    if (auto ended = sessions_.end(*token); !ended) {
      return internal_error("ending a session", ended.error());
    }
  }
  // Signing out without a session is not an error: the browser ends up signed out either way.
  return no_store(success().with_header("Set-Cookie", cleared_session_cookie()));
}

}  // namespace ostrel::service
