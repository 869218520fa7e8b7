/*
 * Sets up two organisations, each with its own project, and wraps the settings calls made against
 * them. call passes on any reply untouched, for tests that expect a refusal, while create and the
 * two page readers expect status 200 and fail the test otherwise.
 */
#include "support/settings_world.hpp"

namespace ostrel::service::testing {

void SettingsWorld::SetUp() {
  Storage& storage = server.storage();
  ASSERT_TRUE(storage.put_organisation_member_as(a(), bob.user.id, TemplateKind::member));
  add_to_project(storage, p, alice.user);
  add_to_project(storage, p, bob.user, TemplateKind::member);
  // Carol is put on Q only, which leaves her an outsider to P.
  add_to_project(storage, q, carol.user);
}

ApiReply SettingsWorld::call(const std::string& method, const std::string& path,
                             const nlohmann::json& body, const TestAccount& who) {
  return api.call(method, path, body, who.cookie());
}

std::string SettingsWorld::create(const std::string& path, const nlohmann::json& body,
                                  const std::string& key, const TestAccount& who) {
  const ApiReply reply = call("POST", path, body, who);
  EXPECT_EQ(reply.status, 200) << path << ": " << reply.text;
  if (reply.status != 200 || !reply.body.contains(key)) {
    return {};
  }
  // The id sits one level down: with key "entry", a reply of {"entry": {"id": "x1"}} gives "x1".
  return reply.body[key]["id"].get<std::string>();
}

nlohmann::json SettingsWorld::project_page(const std::string& page) {
  const ApiReply reply =
      api.get("/api/project/" + a() + "/" + p.id + "/tools/" + page, alice.cookie());
  EXPECT_EQ(reply.status, 200) << reply.text;
  return reply.body;
}

nlohmann::json SettingsWorld::organisation_tools() {
  const ApiReply reply = api.get("/api/organisation/" + a() + "/tools", alice.cookie());
  EXPECT_EQ(reply.status, 200) << reply.text;
  return reply.body;
}

nlohmann::json entry_with_id(const nlohmann::json& list, const std::string& id) {
  for (const nlohmann::json& entry : list) {
    // An entry without an id counts as "", so it is passed over when a real id is sought. An empty
    // or null list runs no rounds and ends in the null below.
    if (entry.value("id", "") == id) {
      return entry;
    }
  }
  return nullptr;
}

}  // namespace ostrel::service::testing
