#pragma once

// Mail the service sends goes to the outbox: one .eml file per message in DATA/outbox/ and a row
// in the outbox table, so sign-up codes and invitations can be read on one machine.

#include <filesystem>
#include <string>

#include "mail/mail_message.hpp"
#include "ostrel/result.hpp"
#include "storage/rows.hpp"

namespace ostrel::service {

class Storage;

class Outbox {
 public:
  Outbox(std::filesystem::path directory, Storage& storage, std::string mail_domain)
      : directory_(std::move(directory)), storage_(storage), domain_(std::move(mail_domain)) {}

  Result<OutboxEntry> send(const MailMessage& message);
  const std::filesystem::path& directory() const { return directory_; }

 private:
  std::filesystem::path directory_;
  Storage& storage_;
  std::string domain_;
};

}  // namespace ostrel::service
