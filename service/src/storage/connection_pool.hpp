#pragma once

// A fixed set of SQLite connections shared by the request threads. Each connection is used by
// one thread at a time, so the connections are opened without SQLite's own mutexes.

#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

#include "ostrel/result.hpp"
#include "storage/sqlite.hpp"

namespace ostrel::service {

class ConnectionPool {
 public:
  class Lease {
   public:
    Lease(ConnectionPool& pool, std::unique_ptr<sqlite::Connection> connection)
        : pool_(&pool), connection_(std::move(connection)) {}
    Lease(Lease&&) noexcept = default;
    Lease& operator=(Lease&&) = delete;
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    ~Lease();

    sqlite::Connection& operator*() const { return *connection_; }
    sqlite::Connection* operator->() const { return connection_.get(); }

   private:
    ConnectionPool* pool_;
    std::unique_ptr<sqlite::Connection> connection_;
  };

  static Result<std::unique_ptr<ConnectionPool>> open(const std::filesystem::path& file,
                                                      std::size_t size);

  // Waits until a connection is free.
  Lease acquire();

 private:
  ConnectionPool() = default;
  void give_back(std::unique_ptr<sqlite::Connection> connection);

  std::mutex mutex_;
  std::condition_variable available_;
  std::vector<std::unique_ptr<sqlite::Connection>> idle_;
};

}  // namespace ostrel::service
