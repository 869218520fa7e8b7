#include "storage/storage.hpp"

#include <algorithm>

#include "storage/migrations.hpp"

namespace ostrel::service {

Result<std::unique_ptr<Storage>> Storage::open(const std::filesystem::path& database_file,
                                               std::size_t connections) {
  // Migrate on a connection of its own before the pool opens, so every pooled connection sees
  // the final schema.
  {
    auto connection = sqlite::Connection::open(database_file);
    if (!connection) {
      return connection.error();
    }
    auto migrated = migrate(**connection);
    if (!migrated) {
      return migrated.error();
    }
  }
  auto pool = ConnectionPool::open(database_file, std::max<std::size_t>(connections, 1));
  if (!pool) {
    return pool.error();
  }
  return std::unique_ptr<Storage>(new Storage(std::move(*pool)));
}

std::string lower_case_email(std::string email) {
  std::transform(email.begin(), email.end(), email.begin(), [](unsigned char c) {
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  });
  return email;
}

}  // namespace ostrel::service
