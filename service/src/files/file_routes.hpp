#pragma once

// The stored-file routes: upload (POST /api/files/storage), read (GET
// /api/files/storage/{key}) and delete (DELETE /api/files/storage).

#include <cstdint>
#include <vector>

#include "http/route.hpp"

namespace ostrel::service {

class Storage;
class FileStore;
class Authoriser;
class Log;

inline constexpr std::uint64_t kDefaultStorageLimitBytes = 5ull * 1024 * 1024 * 1024;

struct FileRoutesDeps {
  Storage& storage;
  FileStore& files;
  const Authoriser& authoriser;
  Log& log;
  std::uint64_t max_upload_bytes;
};

std::vector<Route> file_routes(const FileRoutesDeps& deps);

// The organisation's limit from its settings (`storageLimitBytes`), else the default.
std::uint64_t storage_limit_of(const Organisation& organisation);

}  // namespace ostrel::service
