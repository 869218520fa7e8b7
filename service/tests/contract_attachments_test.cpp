// A contract's attachments and references over HTTPS: only files stored for the project under
// the contract's own folder attach, references reach only records of the same project, and
// every change is on the contract's timeline.

#include "support/contract_settings_world.hpp"

namespace ostrel::service::testing {
namespace {

// Attaches files and record references to a contract and removes them again, checking each reply
// against the contract's event list. A test stores a file through stored() and then posts its key,
// or the document id that came back, to a route under base. The extra project q in carol's
// organisation supplies files and records from outside the contract's project. Refused calls must
// leave the event list as it was.
class ContractAttachments : public ContractSettingsWorld {
 protected:
  Project q = make_project(server.storage(), carol.organisation, "Ridge Road");
  std::string base;

  // gtest calls only this override, so the parent's SetUp has to be called by hand. It goes first
  // because the path below is put together from values the parent provides.
  void SetUp() override {
    ContractSettingsWorld::SetUp();
    add_to_project(server.storage(), q, carol.user);
    base = "/api/contracts/" + a() + "/" + p.id + "/" + c;
  }

  // Stores a file for the project as `who`; answers the reply's documentId (a document's record
  // for keys under documents/).
  std::string stored(const Project& project, const std::string& key, const TestAccount& who) {
    const std::string scope =
        "&projectId=" + project.id + "&organisationId=" + project.organisation_id;
    // The file name sent is what follows the key's last slash, so "documents/x/Drawing.pdf" gives
    // "Drawing.pdf". For a key without a slash, npos + 1 wraps to 0 and the whole key is used.
    const ApiReply reply =
        api.upload(key, scope, "%PDF-1.4", key.substr(key.rfind('/') + 1), who.cookie());
    EXPECT_EQ(reply.status, 200) << key << ": " << reply.text;
    // A reply without documentId gives an empty string, and a failed EXPECT does not stop the
    // test, so callers that need the id must check that it is not empty.
    return reply.body.value("documentId", "");
  }
};

// Offers five keys that must be refused before the one that attaches. They get the same status and
// text, so the reply does not tell a file that is stored elsewhere from one that was never stored.
TEST_F(ContractAttachments, OnlyTheContractsOwnFilesOfThisProjectAttach) {
  const std::string own = "contracts/" + c + "/abc-Programme.pdf";
  stored(p, own, alice);
  stored(p, "contracts/" + d + "/abc-Other.pdf", alice);
  stored(p, "uploads/abc-Loose.pdf", alice);
  stored(q, "contracts/" + c + "/abc-Elsewhere.pdf", carol);  // same folder, another project
  // The third key has the right folder but was stored only for q, so checking the prefix is not
  // enough: the file must also be stored for this project. The last key tries to climb out of the
  // stored files with "..".
  for (const std::string& key :
       {"contracts/" + d + "/abc-Other.pdf", std::string("uploads/abc-Loose.pdf"),
        "contracts/" + c + "/abc-Elsewhere.pdf", "contracts/" + c + "/never-stored.pdf",
        std::string("../ostrel.db")}) {
    const ApiReply refused =
        api.post(base + "/attachments",
                 {{"documentId", key}, {"documentType", "general"}, {"visibility", "host-only"}},
                 alice.cookie());
    EXPECT_EQ(refused.status, 400) << key;
    EXPECT_EQ(refused.body.value("message", ""), "File not found") << key;
  }
  EXPECT_TRUE(events(c).size() == 1u);  // only the creation

  const ApiReply added =
      api.post(base + "/attachments",
               {{"documentId", own}, {"documentType", "general"}, {"visibility", "host-only"}},
               alice.cookie());
  ASSERT_EQ(added.status, 200) << added.text;
  EXPECT_EQ(added.body.value("message", ""), "Attachment added");
  const nlohmann::json& attachment = added.body["attachment"];
  EXPECT_EQ(attachment.value("storageKey", ""), own);
  // The request sent no file name, so this one is derived from the end of the key.
  EXPECT_EQ(attachment.value("fileName", ""), "abc-Programme.pdf");
  EXPECT_EQ(attachment.value("documentType", ""), "general");
  EXPECT_EQ(attachment["uploadedBy"].value("email", ""), "alice@example.com");
  // Events are listed newest first, so front() is the one written by the call just made.
  EXPECT_EQ(events(c).front(), "contract.attachment.created");

  // Attachments are removed by the contract they are on, and as the kind they are.
  const std::string id = attachment.value("id", "");
  EXPECT_EQ(api.call("DELETE", "/api/contracts/" + a() + "/" + p.id + "/" + d + "/attachments",
                     {{"attachmentId", id}}, alice.cookie())
                .status,
            404);
  // The id and the contract are both right here. Only the kind differs, and that alone makes the
  // attachment unknown to this route.
  EXPECT_EQ(
      api.call("DELETE", base + "/reference-attachments", {{"attachmentId", id}}, alice.cookie())
          .status,
      404);
  // The id is accepted in the query as well as in the body: this call uses the query and the
  // repeat below uses the body. The repeat answers 404 because the attachment is gone.
  const ApiReply removed =
      api.call("DELETE", base + "/attachments?attachmentId=" + id, nullptr, alice.cookie());
  EXPECT_EQ(removed.status, 200) << removed.text;
  EXPECT_EQ(removed.body.value("message", ""), "Attachment removed");
  EXPECT_EQ(events(c).front(), "contract.attachment.deleted");
  EXPECT_EQ(
      api.call("DELETE", base + "/attachments", {{"attachmentId", id}}, alice.cookie()).status,
      404);
}

// Keys under documents/ produce a document record, and its id is what a reference names. Carol
// stores the second file because q belongs to her organisation, and alice then tries both ids.
TEST_F(ContractAttachments, ReferencesReachOnlyRecordsOfTheSameProject) {
  const std::string here = stored(p, "documents/" + p.id + "/Drawing.pdf", alice);
  const std::string there = stored(q, "documents/" + q.id + "/Survey.pdf", carol);
  ASSERT_FALSE(here.empty());
  ASSERT_FALSE(there.empty());
  // Everything but the id is fixed, so the differing answers can come only from the project each
  // document belongs to.
  const auto reference = [&](const std::string& id) {
    return api.post(base + "/reference-attachments",
                    {{"referenceType", "document"},
                     {"referenceId", id},
                     {"fileName", "Drawing"},
                     {"fileSize", 8},
                     {"contentType", "application/pdf"}},
                    alice.cookie());
  };
  const ApiReply elsewhere = reference(there);
  EXPECT_EQ(elsewhere.status, 404) << elsewhere.text;
  EXPECT_EQ(events(c).size(), 1u);

  const ApiReply attached = reference(here);
  ASSERT_EQ(attached.status, 200) << attached.text;
  EXPECT_EQ(attached.body.value("message", ""), "Reference attached");
  EXPECT_EQ(events(c).front(), "contract.attachment.created");

  const ApiReply listed = api.get(base + "/reference-attachments", alice.cookie());
  ASSERT_EQ(listed.status, 200);
  ASSERT_EQ(listed.body["data"].size(), 1u);
  const nlohmann::json& row = listed.body["data"][0];
  EXPECT_EQ(row.value("referenceId", ""), here);
  EXPECT_EQ(row.value("referenceType", ""), "document");

  // A listed row has two ids. "referenceId" is the document's, while "id" is that of the
  // attachment itself and is the one a removal takes.
  const ApiReply removed = api.call("DELETE", base + "/reference-attachments",
                                    {{"attachmentId", row.value("id", "")}}, alice.cookie());
  EXPECT_EQ(removed.status, 200) << removed.text;
  EXPECT_EQ(removed.body.value("message", ""), "Reference removed");
  EXPECT_EQ(events(c).front(), "contract.attachment.deleted");
}

// Takes carol through three answers to the same request: 404 while the contract is hidden from
// her, 403 once she can see it but her policy withholds the right, and 200 when the policy grants
// it. The steps must run in this order.
TEST_F(ContractAttachments, PartnersManageAttachmentsOnlyWhenTheirPolicySaysSo) {
  const std::string own = "contracts/" + c + "/abc-Photo.pdf";
  stored(p, own, alice);
  const nlohmann::json body = {{"documentId", own}};
  EXPECT_EQ(api.post(base + "/attachments", body, carol.cookie()).status, 404);  // unseen
  ASSERT_EQ(
      act(alice,
          {{"action", "update-flags"}, {"flag", "crossOrganisationAccessEnabled"}, {"value", true}})
          .status,
      200);
  EXPECT_EQ(api.post(base + "/attachments", body, carol.cookie()).status, 403);
  // update-policy needs the policy's id, so it is looked up in storage by contract and partner
  // organisation after access has been switched on.
  auto policy = ContractStore(server.storage()).policy_for(c, b());
  ASSERT_TRUE(policy && *policy);
  ASSERT_EQ(act(alice, {{"action", "update-policy"},
                        {"policyId", (*policy)->id},
                        {"field", "canManageAttachments"},
                        {"value", true}})
                .status,
            200);
  const ApiReply added = api.post(base + "/attachments", body, carol.cookie());
  EXPECT_EQ(added.status, 200) << added.text;
}

}  // namespace
}  // namespace ostrel::service::testing
