#include "auth/auth_routes.hpp"

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "access/sessions.hpp"
#include "auth/sign_in_form.hpp"
#include "core/log.hpp"
#include "core/passwords.hpp"
#include "core/random_ids.hpp"
#include "storage/storage.hpp"

namespace ostrel::service {

namespace {

// What the two routes share for the life of the route table.
class SignIn {
 public:
  explicit SignIn(const AuthRoutesDeps& deps)
      : storage_(deps.storage), sessions_(deps.sessions), log_(deps.log), throttle_(deps.limits) {}

  Reply login(RequestContext& context);
  Reply signout(RequestContext& context);

 private:
  // The stored hash for this e-mail, if the account exists and has a password.
  Result<std::optional<std::string>> stored_hash(const std::string& email,
                                                 std::optional<User>& user);
  // A hash of a password nobody knows, checked for accounts that do not exist, so that an
  // unknown e-mail costs as much time as a wrong password and reveals nothing. Made on first
  // use: the service and its tests start without paying for it.
  const std::string& stand_in_hash();
  Reply internal_error(std::string_view what, const Error& error);

  Storage& storage_;
  Sessions& sessions_;
  Log& log_;
  SignInThrottle throttle_;
  std::once_flag stand_in_once_;
  std::string stand_in_hash_;
};

std::optional<std::string> session_token_of(const RequestContext& context) {
  return session_token_from_cookies(context.header("Cookie"));
}

Reply no_store(Reply reply) {
  reply.with_header("Cache-Control", "no-store");
  return reply;
}

const std::string& SignIn::stand_in_hash() {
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

Reply SignIn::internal_error(std::string_view what, const Error& error) {
  log_.error("sign-in: " + std::string(what) + ": " + error.message);
  return failure(500, text::kInternalError);
}

Result<std::optional<std::string>> SignIn::stored_hash(const std::string& email,
                                                       std::optional<User>& user) {
  auto found = storage_.find_user_by_email(email);
  if (!found) {
    return found.error();
  }
  user = std::move(*found);
  if (!user) {
    return std::optional<std::string>();
  }
  return storage_.password_hash_of(user->id);
}

Reply SignIn::login(RequestContext& context) {
  auto parsed = parse_sign_in_form(context.body);
  if (const auto* errors = std::get_if<FieldErrors>(&parsed)) {
    return no_store(json_reply(400, form_errors_body(*errors)));
  }
  const SignInForm& form = std::get<SignInForm>(parsed);

  const Admission admission = throttle_.admit(form.email, context.remote_address, Clock::now());
  if (!admission.allowed) {
    return no_store(failure(429, text::kTooManySignInAttempts)
                        .with_header("Retry-After", std::to_string(admission.retry_after.count())));
  }

  std::optional<User> user;
  auto hash = stored_hash(form.email, user);
  if (!hash) {
    return internal_error("looking up the account", hash.error());
  }
  // Accounts without a password (external sign-in only) are checked like unknown ones.
  const std::string& checked_against = *hash ? **hash : stand_in_hash();
  const bool matches = verify_password(checked_against, form.password);
  if (!matches || !*hash || !user) {
    return no_store(failure(400, text::kInvalidCredentials));
  }
  throttle_.succeeded(form.email, context.remote_address);

  // A browser that was signed in as someone else keeps no second live session behind.
  if (auto previous = session_token_of(context)) {
    if (auto ended = sessions_.end(*previous); !ended) {
      log_.error("sign-in: ending the previous session: " + ended.error().message);
    }
  }
  auto started = sessions_.start(user->id);
  if (!started) {
    return internal_error("starting a session", started.error());
  }
  return no_store(
      success({{"redirectTo", form.return_to}})
          .with_header("Set-Cookie", session_cookie(started->token, sessions_.lifetime())));
}

Reply SignIn::signout(RequestContext& context) {
  if (auto token = session_token_of(context)) {
    if (auto ended = sessions_.end(*token); !ended) {
      return internal_error("ending a session", ended.error());
    }
  }
  // Signing out without a session is not an error: the browser ends up signed out either way.
  return no_store(success().with_header("Set-Cookie", cleared_session_cookie()));
}

}  // namespace

std::vector<Route> auth_routes(const AuthRoutesDeps& deps) {
  auto sign_in = std::make_shared<SignIn>(deps);
  return {
      Route{"POST", "/api/auth/login", Access::anyone, std::nullopt, false, BodyKind::json,
            [sign_in](RequestContext& context) { return sign_in->login(context); }},
      Route{"POST", "/api/auth/signout", Access::anyone, std::nullopt, false, BodyKind::none,
            [sign_in](RequestContext& context) { return sign_in->signout(context); }},
  };
}

}  // namespace ostrel::service
