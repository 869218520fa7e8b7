/*
 * Describes a contract for the records that refer to it and decides whether a caller may see it,
 * using the same viewer and sight rules as the contract's own pages.
 */
#include "contracts/contract_references.hpp"

#include "contracts/contract_access.hpp"
#include "storage/contract_store.hpp"

namespace ostrel::service {

namespace {

// A body that is not an object, a missing key, a value that is not text and an empty text all read
// as none, so a malformed body gives a sparser description instead of an exception.
std::optional<std::string> text_of(const nlohmann::json& body, const char* name) {
  if (!body.is_object()) {
    return std::nullopt;
  }
  const auto found = body.find(name);
  if (found == body.end() || !found->is_string() || found->get_ref<const std::string&>().empty()) {
    return std::nullopt;
  }
  return found->get<std::string>();
}

}  // namespace

ReferenceDescription describe_contract(const Record& record) {
  ReferenceDescription description;
  description.module_path = "contracts/" + record.id + "/contractdetails";
  description.display_number = text_of(record.body, "contractNumber");
  description.display_name = text_of(record.body, "title");
  description.status = text_of(record.body, "status");
  return description;
}

// False means hidden from this caller; a failed read is an error, not false.
Result<bool> contract_reference_visible(Storage& storage, const Project& project, const User& user,
                                        const nlohmann::json& permissions, const Record& record) {
  ContractStore store(storage);
  auto viewer = contract_viewer(store, project, user, permissions);
  if (!viewer) {
    return viewer.error();
  }
  auto sight = contract_sight(store, *viewer, record.id);
  if (!sight) {
    return sight.error();
  }
  return sight->visible;
}

}  // namespace ostrel::service
