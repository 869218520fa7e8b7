/*
 * Serves a small sign-in form for each entry in the provider table, plus a sign-out page. A GET
 * renders the form and its POST validates the fields, has storage find or make the account, then
 * finishes in one of two ways: native apps are redirected with a token, browsers get a session
 * cookie. The app's wishes travel from the query string into hidden inputs and back as form
 * values, and both handlers pass them through the same clean-up. Replies leave through no_store,
 * and one shared, constant page object answers the routes.
 */
#include "auth/identity_pages.hpp"

#include <array>
#include <memory>

#include "access/sessions.hpp"
#include "auth/session_reply.hpp"
#include "auth/session_tokens.hpp"
#include "auth/sign_in_form.hpp"
#include "core/log.hpp"
#include "core/text.hpp"
#include "core/utf8.hpp"
#include "http/html.hpp"
#include "http/origin_policy.hpp"
#include "http/url.hpp"
#include "storage/storage.hpp"

namespace ostrel::service {

namespace {

// The form's maxlength attribute and the error text in submit spell out the same number, so all
// three have to change together.
constexpr std::size_t kMaxNameCharacters = 100;

// The key serves as the last path segment, the form's action and the provider name given to
// storage. SessionTokens::linked_accounts uses the same three names as its JSON fields, so a
// renamed key has to change there too.
struct Provider {
  std::string_view key;
  std::string_view title;
};

constexpr std::array<Provider, 3> kProviders = {
    Provider{"google", "Google"}, Provider{"microsoft", "Microsoft"}, Provider{"apple", "Apple"}};

// What the app asked for when it opened the page; carried through the form unchanged.
struct Request {
  std::string return_to;  // made safe
  bool native = false;
  std::string platform;  // desktop or mobile
};

// Absent, empty and other spellings such as "yes" or "TRUE" all count as no.
bool is_yes(const std::optional<std::string>& value) {
  return value && (*value == "1" || *value == "true");
}

// Used for the query and again for the posted form, because hidden inputs can come back changed. A
// missing return path becomes a JSON null, which safe_return_path turns into "/". Whatever is not
// exactly "desktop" becomes "mobile", so platform is one of two known words and can go into HTML
// and URLs without escaping.
Request read_request(const std::optional<std::string>& return_to,
                     const std::optional<std::string>& native,
                     const std::optional<std::string>& platform) {
  Request request;
  request.return_to = safe_return_path(return_to ? nlohmann::json(*return_to) : nlohmann::json());
  request.native = is_yes(native);
  request.platform = platform && *platform == "desktop" ? "desktop" : "mobile";
  return request;
}

Reply not_found() { return no_store(html_page(404, "Not found", "<h1>Not found</h1>")); }

struct FormState {
  std::string email;
  std::string name;
  std::string email_error;
  std::string name_error;
};

// Draws both the first view (status 200) and the redisplay after a failed check (status 400). The
// state holds what was typed, so the user corrects it instead of starting again.
Reply sign_in_form(const Provider& provider, const Request& request, const FormState& state,
                   int status) {
  const std::string title = "Sign in with " + std::string(provider.title);
  // Only value and error are escaped, since they can hold user input; the other arguments must
  // stay literals. The input tag is left open after extra so that an error can add its aria
  // attributes, which point to the message by id, for example "email-error".
  auto field = [](std::string_view id, std::string_view label, std::string_view type,
                  const std::string& value, const std::string& error, std::string_view extra) {
    std::string html = "<label for=\"" + std::string(id) + "\">" + std::string(label) +
                       "</label>\n<input id=\"" + std::string(id) + "\" name=\"" + std::string(id) +
                       "\" type=\"" + std::string(type) + "\" value=\"" + html_escape(value) +
                       "\" " + std::string(extra);
    if (!error.empty()) {
      html += " aria-invalid=\"true\" aria-describedby=\"" + std::string(id) + "-error\">\n" +
              "<p class=\"error\" id=\"" + std::string(id) + "-error\">" + html_escape(error) +
              "</p>\n";
    } else {
      html += ">\n";
    }
    return html;
  };
  // The native flag is written as "1" or as nothing, the two forms that is_yes reads back as true
  // and false.
  std::string body =
      "<h1>" + html_escape(title) + "</h1>\n<p>This page stands in for " +
      std::string(provider.title) + " on this machine. No " + std::string(provider.title) +
      " account is used: the Ostrel service signs you in as the address you "
      "enter, as if " +
      std::string(provider.title) + " had confirmed it.</p>\n" +
      "<form method=\"post\" action=\"/auth/" + std::string(provider.key) + "\">\n" +
      field("email", "Email", "email", state.email, state.email_error,
            "required autocomplete=\"email\" autofocus") +
      field("name", "Name", "text", state.name, state.name_error,
            "autocomplete=\"name\" maxlength=\"100\"") +
      "<input type=\"hidden\" name=\"returnTo\" value=\"" + html_escape(request.return_to) +
      "\">\n" + "<input type=\"hidden\" name=\"native\" value=\"" + (request.native ? "1" : "") +
      "\">\n" + "<input type=\"hidden\" name=\"platform\" value=\"" + request.platform +
      "\">\n<button type=\"submit\">Continue</button>\n</form>";
  return no_store(html_page(status, title, body));
}

// Holds references to the services in deps, so those must outlive every route that uses this
// object. Its methods are const and keep request data in locals, so the routes can share one
// instance.
class IdentityPages {
 public:
  explicit IdentityPages(const AuthRoutesDeps& deps)
      : storage_(deps.storage),
        sessions_(deps.sessions),
        origins_(deps.origins),
        log_(deps.log),
        enabled_(deps.local_identity) {}

  Reply show(const Provider& provider, RequestContext& context) const {
    if (!enabled_) {
      return not_found();
    }
    const Request request =
        read_request(context.query_value("returnTo"), context.query_value("native"),
                     context.query_value("platform"));
    FormState state;
    // The hint only prefills the field and may be malformed; it is checked once the form is
    // posted.
    state.email = normalise_email(context.query_value("loginHint").value_or(""));
    return sign_in_form(provider, request, state, 200);
  }

  Reply submit(const Provider& provider, RequestContext& context) const {
    if (!enabled_) {
      return not_found();
    }
    // The dispatcher refuses other sites' origins; a browser posting this form always names
    // the page's own, so a post without one did not come from the form.
    if (!origins_.is_own(context.header("Origin"))) {
      return no_store(html_page(403, "Refused", "<h1>Refused</h1>"));
    }
    const Request request =
        read_request(context.form_value("returnTo"), context.form_value("native"),
                     context.form_value("platform"));
    FormState state;
    state.email = normalise_email(context.form_value("email").value_or(""));
    state.name = trimmed(context.form_value("name").value_or(""));
    // Both fields are checked before answering, so one redisplay can show both errors. The address
    // was normalised first, so the check sees exactly the text that storage will receive.
    if (!is_valid_email(state.email)) {
      state.email_error = std::string(text::kInvalidEmail);
    }
    // Encoding is tested before length, so character_count is reached only with well-formed UTF-8.
    // An empty name passes, as the field is optional.
    if (!is_valid_utf8(state.name) || character_count(state.name) > kMaxNameCharacters) {
      state.name_error = "Name must be at most 100 characters";
    }
    if (!state.email_error.empty() || !state.name_error.empty()) {
      return sign_in_form(provider, request, state, 400);
    }

    ExternalSignIn sign_in;
    sign_in.provider = std::string(provider.key);
    sign_in.email = state.email;
    sign_in.name = state.name;
    // Splits at the first space: "Ada Mary King" gives "Ada" and "Mary King". For "Ada" alone,
    // find returns npos, so the first substr takes the whole name; the last name needs its own
    // case because substr(npos) would throw.
    const auto space = state.name.find(' ');
    sign_in.first_name = state.name.substr(0, space);
    sign_in.last_name =
        space == std::string::npos ? std::string() : trimmed(state.name.substr(space));
    auto user = storage_.sign_in_externally(sign_in);
    if (!user) {
      return internal_error("signing in externally", user.error());
    }

    // A native app gets no cookie here; it trades the token for a session through
    // SessionTokens::exchange. The return path is percent-encoded because a path such as
    // "/list?a=1&b=2" would otherwise spill "b=2" into the callback's own parameters.
    if (request.native) {
      auto token = issue_sign_in_token(storage_, user->id);
      if (!token) {
        return internal_error("issuing a sign-in token", token.error());
      }
      return no_store(see_other("/auth/native-callback?token=" + *token +
                                "&returnTo=" + percent_encode(request.return_to) +
                                "&platform=" + request.platform));
    }
    // The landing page is chosen first and the marker added to the result, so a user sent to
    // "/onboarding" carries it as well.
    const std::string landing =
        with_query_parameter(landing_path(*user, request.return_to), "fromOAuth", "true");
    auto reply = with_new_session(sessions_, context, user->id, see_other(landing), log_);
    if (!reply) {
      return internal_error("starting a session", reply.error());
    }
    return no_store(std::move(*reply));
  }

  // Does not look at enabled_, so sessions can be ended even when the forms answer 404. Without a
  // session cookie it still redirects and clears. If ending the session fails, the cookie is left
  // alone, so the browser can try again.
  Reply sign_out(RequestContext& context) const {
    if (auto token = session_token_from_cookies(context.header("Cookie"))) {
      if (auto ended = sessions_.end(*token); !ended) {
        return internal_error("ending a session", ended.error());
      }
    }
    return no_store(see_other("/auth").with_header("Set-Cookie", cleared_session_cookie()));
  }

 private:
  // The error's detail goes to the log only; the page shows a fixed text.
  Reply internal_error(std::string_view what, const Error& error) const {
    log_.error("sign-in pages: " + std::string(what) + ": " + error.message);
    return no_store(html_page(
        500, "Something went wrong",
        "<h1>Something went wrong</h1>\n<p>" + html_escape(text::kInternalError) + "</p>"));
  }

  Storage& storage_;
  Sessions& sessions_;
  const OriginPolicy& origins_;
  Log& log_;
  bool enabled_;
};

}  // namespace

// Each handler holds a copy of the shared pointer, which keeps the page object alive after this
// function returns. The provider is captured by reference, which works because kProviders has
// static storage; a local table would leave the handlers dangling.
std::vector<Route> identity_pages(const AuthRoutesDeps& deps) {
  auto pages = std::make_shared<const IdentityPages>(deps);
  std::vector<Route> routes;
  for (const Provider& provider : kProviders) {
    const std::string path = "/auth/" + std::string(provider.key);
    routes.push_back(Route{
        "GET", path, Access::anyone, std::nullopt, false, BodyKind::none,
        [pages, &provider](RequestContext& context) { return pages->show(provider, context); }});
    routes.push_back(Route{
        "POST", path, Access::anyone, std::nullopt, false, BodyKind::form,
        [pages, &provider](RequestContext& context) { return pages->submit(provider, context); }});
  }
  routes.push_back(Route{"GET", "/auth/signout", Access::anyone, std::nullopt, false,
                         BodyKind::none,
                         [pages](RequestContext& context) { return pages->sign_out(context); }});
  return routes;
}

}  // namespace ostrel::service
