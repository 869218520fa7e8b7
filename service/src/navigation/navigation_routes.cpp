/*
 * Answers the search box and manages the caller's favourite pages. A search first settles which
 * permissions apply, those of the organisation or those of one project, and then collects hits
 * into categories that are left out of the reply when empty. Favourites are read, added and
 * deleted under the signed-in user's id, and a new one must pass is_local_path before it is
 * stored. Storage failures go through internal_error, which logs the detail and sends a general
 * message.
 */
#include "navigation/navigation_routes.hpp"

#include "access/permissions.hpp"
#include "auth/account_forms.hpp"
#include "core/log.hpp"
#include "core/text.hpp"
#include "storage/storage.hpp"

namespace ostrel::service {

namespace {

constexpr std::size_t kHitsPerCategory = 10;
// Both search limits are inclusive and count characters after trimming, not bytes.
constexpr std::size_t kMinSearchCharacters = 2;
constexpr std::size_t kMaxSearchCharacters = 200;
constexpr std::size_t kMaxUrlBytes = 2000;
constexpr std::size_t kMaxFavoriteName = 100;
constexpr std::size_t kMaxFavoriteDescription = 500;

Reply internal_error(const NavigationRoutesDeps& deps, std::string_view what, const Error& error) {
  deps.log.error("navigation: " + std::string(what) + ": " + error.message);
  return failure(500, text::kInternalError);
}

// The cap applies to the list, not to one call, so two calls on the same list share it: after 7
// people, only the first 3 of 5 companies fit. With the prefix "/" and the suffix "/dashboard",
// the id p1 gives the URL "/p1/dashboard".
void add_hits(nlohmann::json& list, const std::vector<SearchHit>& hits,
              const std::string& url_prefix, const std::string& url_suffix = {}) {
  for (const SearchHit& hit : hits) {
    if (list.size() >= kHitsPerCategory) {
      return;
    }
    list.push_back({{"id", hit.id},
                    {"title", hit.title},
                    {"subtitle", hit.subtitle},
                    {"url", url_prefix + hit.id + url_suffix}});
  }
}

Reply search(const NavigationRoutesDeps& deps, RequestContext& context) {
  // The organisation is dereferenced without a check, relying on the route's organisation_member
  // access level to have set it.
  const std::string& organisation_id = context.organisation->id;
  const std::optional<std::string> project_id = context.query_value("projectId");
  // These are the organisation's permissions. They are replaced by the project membership's when a
  // project is named, so rights in the organisation do not carry over to a project search.
  nlohmann::json permissions = context.permissions;
  if (project_id) {
    // The project must be this organisation's and the caller one of its members.
    auto project = deps.storage.find_project(*project_id);
    if (!project) {
      return internal_error(deps, "finding a project", project.error());
    }
    // A project of another organisation gets the same 404 as an unknown one, so the reply does not
    // reveal that it exists.
    if (!*project || (*project)->organisation_id != organisation_id) {
      return failure(404, "Project not found");
    }
    auto membership = deps.storage.find_project_member(*project_id, context.user->id);
    if (!membership) {
      return internal_error(deps, "checking a project member", membership.error());
    }
    if (!*membership) {
      return failure(403, text::kNotProjectMember);
    }
    permissions = (*membership)->permissions;
  }
  const std::string text = trimmed(context.query_value("q").value_or(""));
  nlohmann::json results = nlohmann::json::object();
  // A text that is too short or too long is not an error: the reply is a success with an empty
  // results object. This comes after the project checks, so a caller without access still gets 403
  // or 404.
  if (character_count(text) < kMinSearchCharacters ||
      character_count(text) > kMaxSearchCharacters) {
    return success({{"results", std::move(results)}});
  }
  // Without this permission the directory is not searched at all, and the caller simply gets no
  // directory category.
  const bool sees_directory = holds_permission(permissions, "directory", "can_view_directory");
  nlohmann::json directory = nlohmann::json::array();
  // Without a project, the search covers projects found through the caller's id and the
  // organisation's people. Within a project, it covers that project's people and organisations,
  // and no projects.
  if (!project_id) {
    auto projects = deps.storage.search_member_projects(organisation_id, context.user->id, text,
                                                        kHitsPerCategory);
    if (!projects) {
      return internal_error(deps, "searching projects", projects.error());
    }
    nlohmann::json list = nlohmann::json::array();
    add_hits(list, *projects, "/", "/dashboard");
    if (!list.empty()) {
      results["projects"] = std::move(list);
    }
    if (sees_directory) {
      auto people =
          deps.storage.search_organisation_people(organisation_id, text, kHitsPerCategory);
      if (!people) {
        return internal_error(deps, "searching people", people.error());
      }
      add_hits(directory, *people, "/directory/people/");
    }
  } else if (sees_directory) {
    auto people = deps.storage.search_project_people(*project_id, text, kHitsPerCategory);
    auto companies =
        deps.storage.search_directory_organisations(*project_id, text, kHitsPerCategory);
    // Both searches have run by now. If both failed, the people error is the one logged.
    if (!people || !companies) {
      return internal_error(deps, "searching the directory",
                            people ? companies.error() : people.error());
    }
    // People are added before organisations, so they take the shared places first.
    add_hits(directory, *people, "/directory/people/");
    add_hits(directory, *companies, "/directory/organisations/");
  }
  if (!directory.empty()) {
    results["directory"] = std::move(directory);
  }
  return success({{"results", std::move(results)}});
}

nlohmann::json favorite_json(const Favorite& favorite) {
  return {{"id", favorite.id},
          {"name", favorite.name},
          {"url", favorite.url},
          {"description", favorite.description},
          {"createdAt", favorite.created_at}};
}

Reply list_favorites(const NavigationRoutesDeps& deps, RequestContext& context) {
  auto favorites = deps.storage.list_favorites(context.user->id);
  if (!favorites) {
    return internal_error(deps, "listing favourites", favorites.error());
  }
  nlohmann::json data = nlohmann::json::array();
  for (const Favorite& favorite : *favorites) {
    data.push_back(favorite_json(favorite));
  }
  return success_data(std::move(data));
}

Reply add_favorite(const NavigationRoutesDeps& deps, RequestContext& context) {
  Favorite favorite;
  // The owner comes from the session and not from the body, so a caller cannot add a favourite for
  // someone else.
  favorite.user_id = context.user->id;
  favorite.name = trimmed(string_field(context.body, "name"));
  // The URL is not trimmed, unlike the name and description. One with a leading space is refused
  // below because it does not start with "/".
  favorite.url = string_field(context.body, "url");
  favorite.description = trimmed(string_field(context.body, "description"));
  // The checks run in order and the first problem found is the one reported. An empty description
  // passes this one.
  if (favorite.name.empty() || favorite.url.empty()) {
    return failure(400, text::kFavoriteNeedsNameAndUrl);
  }
  if (auto problem = length_problem(favorite.name, kMaxFavoriteName, text::kFavoriteNameTooLong)) {
    return failure(400, *problem);
  }
  if (!is_local_path(favorite.url)) {
    return failure(400, text::kFavoriteUrlNotLocal);
  }
  if (auto problem = length_problem(favorite.description, kMaxFavoriteDescription,
                                    text::kFavoriteDescriptionTooLong)) {
    return failure(400, *problem);
  }
  auto created = deps.storage.create_favorite(favorite);
  if (!created) {
    return internal_error(deps, "adding a favourite", created.error());
  }
  // The reply is built from the row storage returned, because the id and creation time are not set
  // here.
  return success_data(favorite_json(*created));
}

Reply delete_favorite(const NavigationRoutesDeps& deps, RequestContext& context) {
  // A missing id becomes an empty string and goes through the same lookup. The user's id goes
  // along with it, so the deletion is tied to the caller, and a false result becomes 404.
  const std::string id = context.query_value("id").value_or("");
  auto deleted = deps.storage.delete_favorite(context.user->id, id);
  if (!deleted) {
    return internal_error(deps, "deleting a favourite", deleted.error());
  }
  if (!*deleted) {
    return failure(404, text::kFavoriteNotFound);
  }
  return success_data({{"id", id}});
}

}  // namespace

// Tests only the form of the URL, not whether such a page exists. "/" alone passes, as do 2000
// bytes, while "//host" fails on its second character. Bytes from 0x80 up are accepted.
bool is_local_path(std::string_view url) {
  if (url.empty() || url.size() > kMaxUrlBytes || url.front() != '/') {
    return false;
  }
  if (url.size() > 1 && (url[1] == '/' || url[1] == '\\')) {
    return false;
  }
  for (char c : url) {
    const auto byte = static_cast<unsigned char>(c);
    // Browsers drop tabs and line breaks inside URLs ("/\t/host" becomes "//host"), and treat
    // a backslash as a slash.
    if (byte < 0x20 || byte == 0x7f || c == '\\') {
      return false;
    }
  }
  return true;
}

// The handlers keep copies of deps whose references must stay valid as long as the routes are in
// use. Only the POST route asks for a JSON body, which add_favorite reads.
std::vector<Route> navigation_routes(const NavigationRoutesDeps& deps) {
  return {
      Route{"GET", "/api/search", Access::organisation_member, std::nullopt, false, BodyKind::none,
            [deps](RequestContext& context) { return search(deps, context); }},
      Route{"GET", "/api/favorites", Access::signed_in, std::nullopt, false, BodyKind::none,
            [deps](RequestContext& context) { return list_favorites(deps, context); }},
      Route{"POST", "/api/favorites", Access::signed_in, std::nullopt, false, BodyKind::json,
            [deps](RequestContext& context) { return add_favorite(deps, context); }},
      Route{"DELETE", "/api/favorites", Access::signed_in, std::nullopt, false, BodyKind::none,
            [deps](RequestContext& context) { return delete_favorite(deps, context); }},
  };
}

}  // namespace ostrel::service
