// The first-run wizard's calls over HTTPS: its layout and profile, the profile picture, the time
// zone, and finding and applying to join an organisation.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/accounts.hpp"
#include "support/api_client.hpp"
#include "support/temp_dir.hpp"

namespace ostrel::service::testing {
namespace {

// Drives the onboarding, account, organisation and avatar routes as the signed-in user Alice, with
// Bob as a second user who sees only what others may see. The fixture starts a server on a
// temporary folder and creates both accounts directly in its storage, so no test has to sign up
// first. Tests build state step by step through the API: a saved profile, a kept picture or a
// pending application decides what later calls in the same test should return. The sample pictures
// are just a format's leading bytes plus filler, which is enough for the upload checks.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(64, 'p');
const std::string kJpeg = std::string("\xff\xd8\xff\xe0", 4) + std::string(64, 'j');
// The explicit length of 16 keeps the zero bytes of the RIFF size field; built from a plain C
// string, the text would stop at the first one.
const std::string kWebp = std::string("RIFF\x10\0\0\0WEBPVP8 ", 16) + std::string(64, 'w');

class Onboarding : public ::testing::Test {
 protected:
  TempDir dir;
  // The lambda is called on the spot to give the member initialiser a finished config. The general
  // upload limit is 8 MiB so that a picture just over 5 MiB gets past it and meets the picture's
  // own limit.
  TestService server{dir.path(), [] {
                       TestServiceConfig config;
                       config.max_upload_bytes = 8 * 1024 * 1024;
                       return config;
                     }()};
  ApiClient api{server};
  TestAccount alice = make_account(server.storage(), server.sessions(), "alice@example.com");
  TestAccount bob = make_account(server.storage(), server.sessions(), "bob@example.com");

  // Posts as Alice and always declares image/png, whatever the content, so an accepted JPEG or
  // WebP shows that the declared type does not decide. If the request itself fails, the reply
  // keeps its default values; a body that is not JSON becomes a discarded value instead of
  // throwing.
  ApiReply upload(const std::string& content, const std::string& name = "avatar.png") {
    httplib::MultipartFormDataItems items = {{"file", content, name, "image/png"}};
    auto result = api.http().Post("/api/settings/account/profile/avatar",
                                  {{"Cookie", alice.cookie()}}, items);
    ApiReply reply;
    if (result) {
      reply.status = result->status;
      reply.text = result->body;
      reply.body = nlohmann::json::parse(result->body, nullptr, false);
    }
    return reply;
  }

  // Creates the organisation in storage without going through the API. City and state are the same
  // for each one, so only name, business number and country can tell search results apart.
  Organisation organisation(const std::string& name, const std::string& business_number,
                            const std::string& country) {
    NewOrganisation fresh;
    fresh.name = name;
    fresh.business_number = business_number;
    fresh.address.city = "Sydney";
    fresh.address.state = "NSW";
    fresh.address.country = country;
    fresh.description = name + " builds things";
    return *server.storage().create_organisation(fresh);
  }
};

TEST_F(Onboarding, LayoutAndProfileUntilTheWizardIsDone) {
  const ApiReply layout = api.get("/api/onboarding/layout", alice.cookie());
  ASSERT_EQ(layout.status, 200);
  EXPECT_EQ(layout.body["organisationName"], alice.organisation.name);
  EXPECT_EQ(layout.body["user"]["email"], "alice@example.com");
  EXPECT_EQ(layout.body["user"]["avatarUrl"], nullptr);
  EXPECT_EQ(layout.body["user"]["dateOfBirth"], nullptr);

  // One character over the limit of 100.
  const std::string long_text(101, 'x');
  // Each body is paired with the complete errors object expected. " A " counts as one character
  // once trimmed, so it is too short, and a missing name is reported like a short one. "Li" sits
  // exactly on the minimum of two and gives no error.
  const std::pair<nlohmann::json, nlohmann::json> refused[] = {
      {{{"firstName", " A "}, {"lastName", "Li"}},
       {{"firstName", {"Must be at least 2 characters"}}}},
      {nlohmann::json::object(),
       {{"firstName", {"Must be at least 2 characters"}},
        {"lastName", {"Must be at least 2 characters"}}}},
      {{{"firstName", long_text}, {"lastName", "Li"}, {"jobTitle", long_text}},
       {{"firstName", {"Must be at most 100 characters"}},
        {"jobTitle", {"Must be at most 100 characters"}}}},
      {{{"firstName", "Al"}, {"lastName", "Li"}, {"phoneNumber", std::string(41, '1')}},
       {{"phoneNumber", {"Must be at most 40 characters"}}}},
  };
  for (const auto& [body, errors] : refused) {
    const ApiReply reply = api.post("/api/onboarding/profile", body, alice.cookie());
    EXPECT_EQ(reply.status, 400) << body;
    EXPECT_EQ(reply.body["form"]["errors"], errors) << body;
  }

  const ApiReply saved = api.post("/api/onboarding/profile",
                                  {{"firstName", "  Alice "},
                                   {"lastName", "Ng"},
                                   {"jobTitle", "Site Manager"},
                                   {"phoneNumber", "+61 400 000 000"},
                                   {"complete", false}},
                                  alice.cookie());
  ASSERT_EQ(saved.status, 200) << saved.text;
  EXPECT_EQ(saved.body["user"]["firstName"], "Alice");
  EXPECT_EQ(saved.body["user"]["jobTitle"], "Site Manager");
  // Saving with complete set to false keeps the wizard open, so the layout carries no redirect
  // yet.
  EXPECT_EQ(api.get("/api/onboarding/layout", alice.cookie()).body.count("redirectTo"), 0u);

  ASSERT_EQ(
      api.post("/api/onboarding/profile",
               {{"firstName", "Alice"}, {"lastName", "Ng"}, {"complete", true}}, alice.cookie())
          .status,
      200);
  // Compares the whole body: once the wizard is done, the layout holds the redirect and no user or
  // organisation data.
  EXPECT_EQ(api.get("/api/onboarding/layout", alice.cookie()).body,
            (nlohmann::json{{"success", true}, {"redirectTo", "/dashboard"}}));
  // A later save without `complete` does not send the user through the wizard again.
  ASSERT_EQ(api.post("/api/onboarding/profile", {{"firstName", "Alice"}, {"lastName", "Ng"}},
                     alice.cookie())
                .status,
            200);
  EXPECT_EQ(api.get("/api/onboarding/layout", alice.cookie()).body["redirectTo"], "/dashboard");
  EXPECT_EQ(api.get("/api/onboarding/layout").status, 401);
}

TEST_F(Onboarding, ProfilePicturesAreCheckedByTheirBytes) {
  struct Case {
    const char* what;
    std::string content;
    int status;
    const char* content_type;  // served back, for accepted pictures
  };
  // The order matters, as the uploads hit the same account one after another: the accepted
  // pictures come first, WebP last, and the refused ones follow. The GIF is a real format that is
  // not on the accepted list, and the last case is 5 MiB plus 72 bytes.
  const Case cases[] = {
      {"PNG", kPng, 200, "image/png"},
      {"JPEG", kJpeg, 200, "image/jpeg"},
      {"WebP", kWebp, 200, "image/webp"},
      {"text named .png", "hello, not a picture", 400, nullptr},
      {"GIF", "GIF89a" + std::string(64, 'g'), 400, nullptr},
      {"empty", "", 400, nullptr},
      {"over 5 MiB", kPng + std::string(5 * 1024 * 1024, 'p'), 413, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ApiReply reply = upload(c.content);
    ASSERT_EQ(reply.status, c.status) << reply.text;
    if (c.status == 400) {
      EXPECT_EQ(reply.body["message"], "Please upload a PNG, JPEG or WebP image");
    } else if (c.status == 413) {
      EXPECT_EQ(reply.body["message"], "Image must be 5 MB or smaller");
    } else {
      // The address depends on the user, not on the picture, so it is the same after each accepted
      // upload.
      const std::string url = "/api/users/" + alice.user.id + "/avatar";
      EXPECT_EQ(reply.body["avatarUrl"], url);
      // Any signed-in user may see it; nobody signed out.
      const ApiReply seen = api.get(url, bob.cookie());
      EXPECT_EQ(seen.status, 200);
      EXPECT_EQ(seen.text, c.content);
      EXPECT_EQ(seen.header("Content-Type"), c.content_type);
      EXPECT_EQ(api.get(url).status, 401);
    }
  }
  // The last accepted picture is kept: refused uploads replace nothing.
  EXPECT_EQ(api.get("/api/users/" + alice.user.id + "/avatar", bob.cookie()).text, kWebp);
  EXPECT_EQ(api.get("/api/layout", alice.cookie()).body["user"]["avatarUrl"],
            "/api/users/" + alice.user.id + "/avatar");

  // Removing the picture must clear it in three places: the avatar address answers 404, the layout
  // shows null, and the user's folder is left empty, including the files of the pictures that were
  // replaced.
  const ApiReply removed =
      api.send("DELETE", "/api/settings/account/profile/avatar", {{"Cookie", alice.cookie()}});
  EXPECT_EQ(removed.status, 200);
  EXPECT_EQ(api.get("/api/users/" + alice.user.id + "/avatar", bob.cookie()).status, 404);
  EXPECT_EQ(api.get("/api/layout", alice.cookie()).body["user"]["avatarUrl"], nullptr);
  // Only the pictures in use stay on disk.
  EXPECT_TRUE(std::filesystem::is_empty(dir / "files/profile-pictures" / alice.user.id));
}

TEST_F(Onboarding, TimeZonesMustBeKnownNames) {
  // The refused names include paths that exist on many systems and "zone.tab", a data file that
  // sits beside the zones. "Australia//Sydney" would lead to the same file as the valid name on a
  // POSIX file system, yet it is not a zone's name. 65 characters and a number instead of a string
  // are refused as well.
  const std::pair<nlohmann::json, int> cases[] = {
      {"Australia/Sydney", 200},
      {"UTC", 200},
      {"America/Argentina/Salta", 200},
      {"Etc/GMT+10", 200},
      {"Mars/Olympus", 400},
      {"../../etc/passwd", 400},
      {"/etc/localtime", 400},
      {"Australia//Sydney", 400},
      {"zone.tab", 400},
      {"", 400},
      {std::string(65, 'A'), 400},
      {42, 400},
  };
  for (const auto& [timezone, status] : cases) {
    const ApiReply reply =
        api.post("/api/settings/timezone", {{"timezone", timezone}}, alice.cookie());
    EXPECT_EQ(reply.status, status) << timezone;
    if (status == 400) {
      EXPECT_EQ(reply.body["error"], "Invalid time zone") << timezone;
    }
  }
}

TEST_F(Onboarding, SearchLeavesOutTheCallersOrganisationsAndJoiningIsOncePerOrganisation) {
  const Organisation builders = organisation("Harbour Builders", "12 345 678 901", "Australia");
  const Organisation plumbing = organisation("Harbour Plumbing", "98 765 432 109", "New Zealand");
  const Organisation own = organisation("Harbour Alice Co", "11 111 111 111", "Australia");
  // Membership is what hides this organisation from Alice's searches; its name would otherwise
  // match "harbour" and "alice".
  ASSERT_TRUE(server.storage().put_organisation_member(own.id, alice.user.id, {}));

  // Returns the names in the order of the reply, so the comparisons below check the order of
  // results as well as their content.
  auto names = [&](const std::string& query) {
    const ApiReply reply = api.get("/api/organisations/search?" + query, alice.cookie());
    std::vector<std::string> found;
    for (const auto& organisation : reply.body["organisations"]) {
      found.push_back(organisation["name"]);
    }
    return found;
  };
  using Names = std::vector<std::string>;
  EXPECT_EQ(names("name=harbour"), (Names{"Harbour Builders", "Harbour Plumbing"}));
  // Spaces in the stored number do not count: "12 345 678 901" is found by its digits alone.
  EXPECT_EQ(names("businessNumber=12345678901"), (Names{"Harbour Builders"}));
  // Country matching ignores case, and %20 is decoded to a space before the search.
  EXPECT_EQ(names("country=new%20zealand"), (Names{"Harbour Plumbing"}));
  // Filters narrow each other: both organisations match the name, but only one of them is in
  // Australia.
  EXPECT_EQ(names("name=harbour&country=Australia"), (Names{"Harbour Builders"}));
  EXPECT_EQ(names("name=%25"), Names{});  // a wildcard is taken as the character it is
  EXPECT_EQ(names("name=alice"), Names{});
  const ApiReply first = api.get("/api/organisations/search?name=builders", alice.cookie());
  // Whole-object equality, so a field added to the search result makes this fail until it is
  // listed here.
  EXPECT_EQ(first.body["organisations"][0],
            (nlohmann::json{
                {"id", builders.id},
                {"name", "Harbour Builders"},
                {"description", "Harbour Builders builds things"},
                {"businessNumber", "12 345 678 901"},
                {"address", {{"city", "Sydney"}, {"state", "NSW"}, {"country", "Australia"}}}}));
  // A name of nothing but spaces counts as no filter, and a search without one is refused rather
  // than listing everything.
  EXPECT_EQ(api.get("/api/organisations/search?name=%20%20", alice.cookie()).status, 400);

  // Run in order: the first request creates the pending application that makes the second one
  // fail. A null message means only the status is checked. A body without an organisation id
  // answers like an unknown id.
  const std::pair<nlohmann::json, std::pair<int, const char*>> joins[] = {
      {{{"organisationId", builders.id}, {"message", "  We work on the harbour job  "}},
       {200, nullptr}},
      {{{"organisationId", builders.id}},
       {400, "You already have a pending application for this organisation"}},
      {{{"organisationId", own.id}}, {400, "You are already a member of this organisation"}},
      {{{"organisationId", "missing"}}, {404, "Organisation not found"}},
      {nlohmann::json::object(), {404, "Organisation not found"}},
  };
  for (const auto& [body, expected] : joins) {
    const ApiReply reply = api.post("/api/organisations/join", body, alice.cookie());
    EXPECT_EQ(reply.status, expected.first) << body;
    if (expected.second) {
      EXPECT_EQ(reply.body["message"], expected.second) << body;
    }
  }
  // Sent after the loop so that this application is the newer one, and without a message so that
  // the list has a null to show.
  ASSERT_EQ(
      api.post("/api/organisations/join", {{"organisationId", plumbing.id}}, alice.cookie()).status,
      200);

  const ApiReply applications = api.get("/api/user/applications", alice.cookie());
  ASSERT_EQ(applications.status, 200);
  ASSERT_EQ(applications.body["applications"].size(), 2u);
  // Newest first: Plumbing was applied for last and leads the list.
  const auto& newest = applications.body["applications"][0];
  EXPECT_EQ(newest["organisationName"], "Harbour Plumbing");
  EXPECT_EQ(newest["message"], nullptr);
  const auto& oldest = applications.body["applications"][1];
  EXPECT_EQ(oldest["organisationName"], "Harbour Builders");
  EXPECT_EQ(oldest["status"], "pending");
  // The spaces around the message were trimmed when it was saved.
  EXPECT_EQ(oldest["message"], "We work on the harbour job");
  EXPECT_EQ(oldest["adminResponse"], nullptr);
  EXPECT_EQ(oldest["dateReviewed"], nullptr);
  // Bob has applied nowhere, so Alice's two applications must not appear in his list.
  EXPECT_EQ(api.get("/api/user/applications", bob.cookie()).body["applications"].size(), 0u);
}

}  // namespace
}  // namespace ostrel::service::testing
