// Creating organisations and projects, their details and tools, and the caller's own
// navigation state (active organisation, favourites, dashboard preferences).

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/accounts.hpp"
#include "support/api_client.hpp"
#include "support/temp_dir.hpp"
#include "support/test_service.hpp"

namespace ostrel::service::testing {
namespace {

// Runs a service on a temporary directory and calls it over HTTP with JSON bodies and an account's
// session cookie. Tests compare the reply's status, error text and data, and several also read
// storage directly to see what was written. GoogleTest builds a new fixture object for each test,
// so accounts, organisations and projects made in one test do not exist in the next. Inside a test
// the order of requests matters, because later checks often rest on rows that earlier requests
// stored or left unchanged.
class ContextCreation : public ::testing::Test {
 protected:
  // Members are built in this order and destroyed in reverse. The directory must exist before the
  // server opens it and outlive it, and the client and account both need the running server.
  TempDir dir;
  TestService server{dir.path()};
  ApiClient api{server};
  TestAccount alice = make_account(server.storage(), server.sessions(), "alice@example.com");

  // Builds a complete organisation form, so a test can alter one field and know that any refusal
  // comes from that field.
  static nlohmann::json organisation(const std::string& name, const std::string& number = "",
                                     const std::string& type = "host") {
    return {{"name", name},
            {"description", ""},
            {"businessNumber", number},
            {"accountType", type},
            {"termsVersion", "2026-01"}};
  }

  // Takes the calling account as an argument, because the service tells callers apart by cookie
  // and several tests send requests as someone other than alice.
  ApiReply post(const std::string& path, const nlohmann::json& body, const TestAccount& who) {
    return api.call("POST", path, body, who.cookie());
  }
};

TEST_F(ContextCreation, ANewOrganisationHasTemplatesItsCreatorAsAdministratorAndIsActive) {
  // The padded name and the mixed separators are deliberate: the stored row must hold "Coastal
  // Builders" and 12345678901, and the prefix "cb1" must become "CB1".
  nlohmann::json body = organisation("  Coastal Builders  ", "12 345-678.901");
  body["mailPrefix"] = "cb1";
  const ApiReply created = post("/api/organisations", body, alice);
  ASSERT_EQ(created.status, 200) << created.text;
  const std::string id = created.body["data"]["id"];

  // The lookup result has two layers, and both must hold before a field is read. ASSERT ends the
  // test here, so the lines below never dereference an empty result.
  auto stored = server.storage().find_organisation(id);
  ASSERT_TRUE(stored && *stored);
  EXPECT_EQ((*stored)->name, "Coastal Builders");
  EXPECT_EQ((*stored)->business_number, "12345678901");
  EXPECT_EQ((*stored)->mail_prefix, "CB1");
  auto templates = server.storage().list_permission_templates(id);
  ASSERT_TRUE(templates);
  EXPECT_EQ(templates->size(), 4u);
  auto membership = server.storage().find_organisation_member(id, alice.user.id);
  ASSERT_TRUE(membership && *membership);
  EXPECT_EQ((*membership)->member_template->name, "Administrator");
  EXPECT_EQ((*membership)->permissions, full_organisation_permissions());
  EXPECT_EQ((*server.storage().find_user(alice.user.id))->organisation_id, id);

  // The same name in another letter case with the number typed differently is the same.
  const ApiReply again =
      post("/api/organisations", organisation("coastal builders", "123456 78901"), alice);
  // Both forms are compared after normalising: "123456 78901" loses its space and equals the
  // stored 12345678901, and the name differs only in case, so this counts as a duplicate.
  EXPECT_EQ(again.status, 409);
  EXPECT_EQ(again.body["error"],
            "Unable to create organisation with identical details. Please modify the name or "
            "business number.");
  // The same name with another number is accepted, so a duplicate needs both to match. This second
  // organisation is also counted by the search below.
  EXPECT_EQ(post("/api/organisations", organisation("Coastal Builders", "999"), alice).status, 200);

  // The wizard's look-alike search lists the caller's own, marked.
  const ApiReply found = api.get(
      "/api/organisations/"
      "search?name=coastal%20builders&includeUserOrgs=true&businessNumber=12%20345%20678%20901",
      alice.cookie());
  ASSERT_EQ(found.status, 200) << found.text;
  // Two hits are expected although the query carries only the first number: the organisation
  // numbered 999 is still found through its name.
  ASSERT_EQ(found.body["organisations"].size(), 2u);
  EXPECT_EQ(found.body["organisations"][0]["userIsMember"], true);
}

TEST_F(ContextCreation, OrganisationFormsAreValidated) {
  // One character past the limit of fifty.
  const std::string long_name(51, 'x');
  struct Case {
    // Holds only the fields that differ from a valid form.
    nlohmann::json change;
    std::string error;
  };
  // Length is judged after trimming: " x " has three characters but leaves one, which is below the
  // minimum of two.
  const std::vector<Case> cases = {
      {{{"name", " x "}}, "Organisation name must be at least 2 characters."},
      {{{"name", long_name}}, "Organisation name must be less than 50 characters."},
      {{{"businessNumber", std::string(51, '1')}},
       "Business number must be less than 50 characters."},
      {{{"accountType", "owner"}}, "Invalid account type"},
      {{{"termsVersion", "2025-01"}}, "Please accept the terms"},
      {{{"mailPrefix", "AB-C"}}, "Mail prefix must be up to 10 letters or digits."},
  };
  for (const Case& c : cases) {
    nlohmann::json body = organisation("Valid Name");
    // update() overwrites keys that are present and adds those that are not, which is how
    // mailPrefix gets in although organisation() does not set it.
    body.update(c.change);
    const ApiReply reply = post("/api/organisations", body, alice);
    // EXPECT keeps the loop going after a failure, and the streamed change tells which case
    // failed.
    EXPECT_EQ(reply.status, 400) << c.change;
    EXPECT_EQ(reply.body["error"], c.error) << c.change;
  }
  // A business number of 50 digits typed with separators fits.
  nlohmann::json spaced = organisation("Spaced", std::string(50, '1') + " - .");
  // The typed value is 54 characters long, 50 digits and four separators, so the limit applies to
  // the number after the separators are dropped.
  EXPECT_EQ(post("/api/organisations", spaced, alice).status, 200);

  const std::string patch = "/api/organisations/" + alice.organisation.id;
  // The ten-character prefix limit applies to edits as well as creation; this prefix has 13
  // letters.
  EXPECT_EQ(api.call("PATCH", patch, {{"mailPrefix", "toolongprefix"}}, alice.cookie()).status,
            400);
  EXPECT_EQ(api.call("PATCH", patch, {{"discipline", "Civil"}}, alice.cookie()).status, 200);
  EXPECT_EQ(post("/api/organisations/" + alice.organisation.id + "/settings/address",
                 {{"city", std::string(201, 'c')}}, alice)
                .status,
            400);
  ASSERT_EQ(
      post("/api/organisations/" + alice.organisation.id + "/settings/address",
           {{"name", "Main Office"}, {"streetAddress1", "1 Quay St"}, {"city", "Sydney"}}, alice)
          .status,
      200);
  // Reads both accepted changes back through one route: the discipline from the PATCH and the
  // address from the settings form.
  const ApiReply layout =
      api.get("/api/organisation/" + alice.organisation.id + "/layout", alice.cookie());
  EXPECT_EQ(layout.body["organisation"]["discipline"], "Civil");
  EXPECT_EQ(layout.body["organisation"]["address"]["streetAddress1"], "1 Quay St");
}

TEST_F(ContextCreation, GuestOrganisationsCannotCreateProjects) {
  TestAccount guest =
      make_account(server.storage(), server.sessions(), "guest@example.com", AccountType::guest);
  // Reading the form data and posting the form are refused separately, so a client that skips the
  // form gets the same answer.
  const ApiReply data = api.get("/api/add-project/data", guest.cookie());
  EXPECT_EQ(data.status, 403);
  EXPECT_EQ(data.body["error"], "Only host organisations can create projects");
  const ApiReply refused = post(
      "/api/add-project", {{"organisationId", guest.organisation.id}, {"name", "Shed"}}, guest);
  EXPECT_EQ(refused.status, 403);
  EXPECT_EQ(refused.body["error"], "Only host organisations can create projects");

  // An organisation the caller has left is no choice.
  ASSERT_TRUE(server.storage().set_active_organisation(guest.user.id, guest.organisation.id));
  // Deletes the row straight from the database file, which leaves the user's active organisation
  // as it was.
  run_sql(server.database_path(),
          "DELETE FROM organisation_members WHERE user_id = '" + guest.user.id + "'");
  // The message is no longer the one about host organisations, so membership is settled before the
  // account type is looked at.
  EXPECT_EQ(api.get("/api/add-project/data", guest.cookie()).body["error"],
            "Select an organisation first");
}

TEST_F(ContextCreation, ProjectCreatorIsAdministratorAndDetailsAreChecked) {
  // The request names no organisation; the service works it out from the caller's cookie.
  ASSERT_EQ(api.get("/api/add-project/data", alice.cookie()).body["organisationId"],
            alice.organisation.id);
  struct NameCase {
    nlohmann::json name;
    std::string error;
  };
  // An empty name has its own message, while "x  " is trimmed to one character and fails the
  // minimum length instead.
  for (const NameCase& c : std::vector<NameCase>{
           {"", "Project name is required."},
           {"x  ", "Project name must be at least 2 characters."},
           {std::string(51, 'p'), "Project name must be less than 50 characters."}}) {
    const ApiReply reply = post(
        "/api/add-project", {{"organisationId", alice.organisation.id}, {"name", c.name}}, alice);
    EXPECT_EQ(reply.body["error"], c.error) << c.name;
  }
  EXPECT_EQ(
      post("/api/add-project",
           {{"organisationId", alice.organisation.id}, {"name", "Pier"}, {"projectCurrency", "A1"}},
           alice)
          .body["error"],
      "Invalid currency");

  // The name is trimmed and the currency upper-cased, as the layout check further down shows. The
  // value with thousands separators is only tested for being accepted.
  const ApiReply created = post("/api/add-project",
                                {{"organisationId", alice.organisation.id},
                                 {"name", " Pier One "},
                                 {"projectValue", "2,500,000"},
                                 {"projectCurrency", "nzd"}},
                                alice);
  ASSERT_EQ(created.status, 200) << created.text;
  const std::string project_id = created.body["projectId"];
  auto membership = server.storage().find_project_member(project_id, alice.user.id);
  ASSERT_TRUE(membership && *membership);
  EXPECT_EQ((*membership)->member_template->name, "Administrator");
  EXPECT_EQ((*membership)->permissions, full_project_permissions());

  const std::string info = "/api/projects/" + project_id + "/settings/info";
  // Stores a start date first, because some cases below send only an end date and are judged
  // against this stored start.
  ASSERT_EQ(post(info, {{"projectStartDate", "2026-03-10"}, {"projectCode", "P1"}}, alice).status,
            200);
  struct DateCase {
    nlohmann::json body;
    int status;
    // Compared only when the status is not 200, so accepted cases leave it empty.
    std::string error;
  };
  // The order of the cases matters, since each accepted one changes the stored dates. With the
  // start at 2026-03-10, an end of 03-09 is refused and the same day is accepted. That acceptance
  // also shows that the refused pair stored nothing: a start of 2026-05-01 would have made 03-10
  // too early. The last accepted case moves the start to a real leap day and clears the end.
  for (const DateCase& c : std::vector<DateCase>{
           {{{"projectStartDate", "2026-02-30"}}, 400, "Please select a valid date."},
           {{{"projectEndDate", "10/03/2026"}}, 400, "Please select a valid date."},
           {{{"projectStartDate", "2026-05-01"}, {"projectEndDate", "2026-04-30"}},
            400,
            "End date cannot be before start date"},
           {{{"projectEndDate", "2026-03-09"}}, 400, "End date cannot be before start date"},
           {{{"projectEndDate", "2026-03-10"}}, 200, ""},
           {{{"projectStartDate", "2024-02-29"}, {"projectEndDate", nullptr}}, 200, ""},
           {{{"description", std::string(501, 'd')}},
            400,
            "Description must be less than 500 characters."},
       }) {
    const ApiReply reply = post(info, c.body, alice);
    EXPECT_EQ(reply.status, c.status) << c.body << reply.text;
    if (c.status != 200) {
      EXPECT_EQ(reply.body["error"], c.error) << c.body;
    }
  }
  const ApiReply layout = api.get(
      "/api/project/" + alice.organisation.id + "/" + project_id + "/layout", alice.cookie());
  EXPECT_EQ(layout.body["project"]["name"], "Pier One");
  EXPECT_EQ(layout.body["project"]["projectCurrency"], "NZD");
  // The code was sent only with the first start date, so fields left out of a later request keep
  // their values.
  EXPECT_EQ(layout.body["project"]["projectCode"], "P1");
  EXPECT_EQ(layout.body["project"]["projectStartDate"], "2024-02-29");
  // An explicit null clears the end date stored by the case before it, unlike a field that is left
  // out.
  EXPECT_TRUE(layout.body["project"]["projectEndDate"].is_null());

  // Archives through storage. Alice still has full project permissions, so the 403 that follows
  // comes from the archived state and not from her role.
  ASSERT_TRUE(server.storage().set_project_archived(project_id, "2026-01-01T00:00:00.000Z"));
  const ApiReply archived = post(info, {{"name", "Renamed"}}, alice);
  EXPECT_EQ(archived.status, 403);
  EXPECT_EQ(archived.body["error"], "This project is archived and can no longer be changed");
}

TEST_F(ContextCreation, ActivatingTemplatesCopiesTheOrganisationsToolDefaults) {
  Project project = make_project(server.storage(), alice.organisation, "Wharf");
  add_to_project(server.storage(), project, alice.user);
  const std::string activate = "/api/projects/" + project.id + "/activate-templates";
  const nlohmann::json body = {{"organisationId", alice.organisation.id}};
  // Activation has nothing to copy until the organisation's tool defaults exist, so the order of
  // these requests matters.
  EXPECT_EQ(post(activate, body, alice).body["error"], "No organisation templates to activate");

  ASSERT_EQ(post("/api/tool-defaults", body, alice).status, 200);
  ASSERT_EQ(post("/api/tool-defaults", body, alice).status, 200);  // once only
  const ApiReply tools =
      api.get("/api/organisation/" + alice.organisation.id + "/tools", alice.cookie());
  EXPECT_EQ(tools.body["toolDefaultsCreated"], true);
  // Contract types are commercial settings now, listed by name.
  ASSERT_EQ(tools.body["contractTypes"].size(), 5u);
  EXPECT_EQ(tools.body["contractTypes"][0]["name"], "Consultancy Agreement");

  const ApiReply activated = post(activate, body, alice);
  ASSERT_EQ(activated.status, 200) << activated.text;
  // The whole object is compared, so a missing or extra kind fails as well as a wrong count.
  EXPECT_EQ(activated.body["activated"],
            (nlohmann::json{{"contractTypes", 5}, {"mailTypes", 4}, {"documentTypes", 4}}));
  // Repeating the activation succeeds but copies nothing more: storage then holds 4 mail and 4
  // document types, 8 and not 16.
  ASSERT_EQ(post(activate, body, alice).status, 200);
  auto copied = server.storage().list_tool_types(alice.organisation.id, project.id);
  ASSERT_TRUE(copied);
  EXPECT_EQ(copied->size(), 8u);  // the mail and document types; contract types are switched on
}

TEST_F(ContextCreation, LogosAreImagesServedOnlyToMembers) {
  // A PNG signature followed by 32 zero bytes, 40 bytes in all. It is no complete image yet is
  // accepted, so the upload check does not decode the picture. The zeros also show that content
  // survives the round trip by length, not up to the first null.
  const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(32, '\0');
  const std::string upload =
      "/api/organisations/image?organisationId=" + alice.organisation.id + "&type=logo";
  // Posts multipart data through the underlying HTTP client, so it sets the cookie and origin
  // headers itself. File name and declared type stay the same for all content, which means a
  // refusal can only come from the bytes.
  auto send_file = [&](const std::string& content) {
    httplib::MultipartFormDataItems items = {{"file", content, "logo.png", "image/png"}};
    return api.http().Post(upload, {{"Cookie", alice.cookie()}, {"Origin", server.origin()}},
                           items);
  };
  auto wrong = send_file("GIF89a not a png");
  // The result is empty when no response arrived, so it is tested before its status is read.
  ASSERT_TRUE(wrong);
  EXPECT_EQ(wrong->status, 400);
  auto stored = send_file(png);
  ASSERT_TRUE(stored);
  ASSERT_EQ(stored->status, 200) << stored->body;
  const std::string url = nlohmann::json::parse(stored->body)["imageUrl"];
  // rfind with position 0 can match only at the start, which makes this a prefix test; what
  // follows "logo-" is left open.
  EXPECT_EQ(
      url.rfind("/api/organisations/image/organisations/" + alice.organisation.id + "/logo-", 0),
      0u);

  const ApiReply read = api.get(url, alice.cookie());
  EXPECT_EQ(read.status, 200);
  EXPECT_EQ(read.text, png);
  EXPECT_EQ(read.header("Content-Type"), "image/png");
  // Access depends on the caller, so shared caches may not keep the image; a browser may for five
  // minutes.
  EXPECT_EQ(read.header("Cache-Control"), "private, max-age=300");
  TestAccount bob = make_account(server.storage(), server.sessions(), "bob@example.com");
  // An outsider gets the same 404 as for a logo that does not exist, which does not reveal that
  // there is one.
  EXPECT_EQ(api.get(url, bob.cookie()).status, 404);
  // A member of one of the organisation's projects sees its logo.
  Project project = make_project(server.storage(), alice.organisation, "Shared");
  add_to_project(server.storage(), project, bob.user, TemplateKind::member);
  EXPECT_EQ(api.get(url, bob.cookie()).status, 200);
  // The stored-file routes cannot reach it.
  const std::string key = url.substr(std::string("/api/organisations/image/").size());
  std::string encoded;
  // Escapes the slashes so the whole key travels as one path segment: "organisations/ID/logo-"
  // becomes "organisations%2FID%2Flogo-".
  for (char c : key) {
    encoded += c == '/' ? std::string("%2F") : std::string(1, c);
  }
  // Alice can read this logo through its own route, so the 404 comes from the storage route and
  // not from her membership.
  EXPECT_EQ(api.get("/api/files/storage/" + encoded, alice.cookie()).status, 404);

  // Deletion names the organisation and image type, as the upload did, and not the image's own
  // URL.
  EXPECT_EQ(api.call("DELETE", upload, nullptr, alice.cookie()).status, 200);
  EXPECT_EQ(api.get(url, alice.cookie()).status, 404);
}

TEST_F(ContextCreation, ActiveOrganisationFavouritesAndPreferencesBelongToTheCaller) {
  TestAccount bob = make_account(server.storage(), server.sessions(), "bob@example.com");
  const ApiReply active = post("/api/settings/profile/organisation/set-active",
                               {{"organisationId", "unknown-id"}}, alice);
  // An unknown id is answered like an organisation the caller does not belong to, without saying
  // that it does not exist.
  EXPECT_EQ(active.status, 403);
  EXPECT_EQ(active.body["error"], "You are not a member of this organisation");
  const ApiReply mine = post("/api/settings/profile/organisation/set-active",
                             {{"organisationId", alice.organisation.id}}, alice);
  EXPECT_EQ(mine.body["message"], "Active organisation updated");
  EXPECT_EQ(mine.body["organisationName"], alice.organisation.name);

  // A favourite must be a path inside the app. A leading slash is not enough: browsers read
  // "//host" as another site, treat a backslash like a slash, and drop tabs from addresses.
  for (const char* url :
       {"https://evil.example/x", "//evil.example", "/\\evil.example", "/a\tb", "javascript:x"}) {
    const ApiReply refused = post("/api/favorites", {{"name", "Bad"}, {"url", url}}, alice);
    EXPECT_EQ(refused.status, 400) << url;
    EXPECT_EQ(refused.body["error"], "URL must be a page of this app") << url;
  }
  // A name of only spaces counts as missing, since names are trimmed before the check.
  EXPECT_EQ(post("/api/favorites", {{"name", "  "}, {"url", "/x"}}, alice).body["error"],
            "Name and URL are required");
  const ApiReply added =
      post("/api/favorites", {{"name", " Contracts "}, {"url", "/a/b/contracts?x=1"}}, alice);
  ASSERT_EQ(added.status, 200) << added.text;
  const std::string id = added.body["data"]["id"];
  EXPECT_EQ(added.body["data"]["name"], "Contracts");
  EXPECT_TRUE(api.get("/api/favorites", bob.cookie()).body["data"].empty());
  // Another user's favourite is reported as not found, so the owner is part of the lookup.
  EXPECT_EQ(api.call("DELETE", "/api/favorites?id=" + id, nullptr, bob.cookie()).body["error"],
            "Favorite not found");
  // Exactly one entry shows both that bob's delete removed nothing and that none of the refused
  // favourites was stored.
  EXPECT_EQ(api.get("/api/favorites", alice.cookie()).body["data"].size(), 1u);
  EXPECT_EQ(api.call("DELETE", "/api/favorites?id=" + id, nullptr, alice.cookie()).status, 200);

  const std::string preferences = "/api/settings/dashboard/preferences";
  EXPECT_EQ(post(preferences, {{"dashboardViewMode", "grid"}}, alice).body["error"],
            "Invalid view mode");
  ASSERT_EQ(post(preferences, {{"dashboardViewMode", "map"}}, alice).status, 200);
  // Sends only one preference. The view mode saved before must survive, and the number 1 must come
  // back as true.
  const ApiReply saved = post(preferences, {{"dismissedProfileCard", 1}}, alice);
  EXPECT_EQ(saved.body["userPreferences"],
            (nlohmann::json{{"dashboardViewMode", "map"}, {"dismissedProfileCard", true}}));
  const ApiReply dashboard = api.get("/api/dashboard", alice.cookie());
  EXPECT_EQ(dashboard.body["userPreferences"]["dashboardViewMode"], "map");
  // Bob has saved nothing, so he gets the default and not alice's choice.
  EXPECT_EQ(api.get("/api/dashboard", bob.cookie()).body["userPreferences"]["dashboardViewMode"],
            "list");
}

TEST_F(ContextCreation, DashboardListsOnlyTheCallersProjectsWithTheirOrganisations) {
  TestAccount bob = make_account(server.storage(), server.sessions(), "bob@example.com");
  Project shared = make_project(server.storage(), bob.organisation, "Shared Works");
  make_project(server.storage(), bob.organisation, "Bob Private");
  add_to_project(server.storage(), shared, alice.user, TemplateKind::member);
  const ApiReply reply = api.get("/api/dashboard", alice.cookie());
  ASSERT_EQ(reply.status, 200) << reply.text;
  const nlohmann::json& organisations = reply.body["organisations"];
  // Alice belongs to one organisation and reaches the other only through a shared project, yet
  // both are listed.
  ASSERT_EQ(organisations.size(), 2u);
  // Searches the raw reply, so the private project's name would be caught anywhere in it, not only
  // in the project lists.
  EXPECT_EQ(reply.text.find("Bob Private"), std::string::npos);
  EXPECT_TRUE(organisations[0]["projects"].empty());
  EXPECT_EQ(organisations[1]["id"], bob.organisation.id);
  EXPECT_EQ(organisations[1]["projects"][0]["name"], "Shared Works");
}

}  // namespace
}  // namespace ostrel::service::testing
