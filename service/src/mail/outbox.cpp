/*
 * Sends a message by storing it: the composed text becomes a file in the outbox directory and its
 * details become a row in storage. The message is composed before the disk is touched, so a
 * refused one leaves no file, and the row is added only once the file has its final name.
 */
#include "mail/outbox.hpp"

#include <fstream>

#include "core/random_ids.hpp"
#include "storage/storage.hpp"

namespace ostrel::service {

Result<OutboxEntry> Outbox::send(const MailMessage& message) {
  const Instant now = Clock::now();
  OutboxEntry entry;
  entry.id = random_id();
  entry.sender = message.from;
  for (const std::string& address : message.to) {
    entry.recipients += (entry.recipients.empty() ? "" : ",") + address;
  }
  entry.subject = message.subject;
  entry.text = message.text;
  entry.created_at = to_iso(now);
  // Sortable by time in a directory listing; the id keeps names unique.
  std::string stamp = entry.created_at;
  for (char& c : stamp) {
    if (c == ':' || c == '.') {
      c = '-';
    }
  }
  entry.file_name = stamp + "-" + entry.id + ".eml";

  auto text = compose_message(message, entry.id + "@" + domain_, now);
  if (!text) {
    return text.error();
  }
  std::error_code error;
  std::filesystem::create_directories(directory_, error);
  // The temporary file sits in the same directory, so the rename stays within one file system and
  // a half-written message never carries an .eml name.
  const std::filesystem::path temporary = directory_ / ("." + entry.file_name + ".tmp");
  {
    // The inner scope closes the file before the rename. A failed open or write also shows at
    // flush(), since the stream stays in its failed state.
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << *text;
    if (!out.flush()) {
      std::filesystem::remove(temporary, error);
      return make_error("cannot write " + temporary.string());
    }
  }
  std::filesystem::rename(temporary, directory_ / entry.file_name, error);
  if (error) {
    std::filesystem::remove(temporary, error);
    return make_error("cannot write " + entry.file_name + ": " + error.message());
  }
  if (auto recorded = storage_.add_outbox_entry(entry); !recorded) {
    return recorded.error();
  }
  return entry;
}

}  // namespace ostrel::service
