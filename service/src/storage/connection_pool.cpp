/*
 * Opens a fixed number of connections up front and lends them out one lease at a time. acquire
 * takes one from the idle list, waiting while it is empty, and the Lease destructor puts it back
 * and wakes one waiter. A single mutex guards the list.
 */
#include "storage/connection_pool.hpp"

namespace ostrel::service {

ConnectionPool::Lease::~Lease() {
  // A moved-from lease holds null, so only the last owner gives the connection back.
  if (connection_) {
    pool_->give_back(std::move(connection_));
  }
}

Result<std::unique_ptr<ConnectionPool>> ConnectionPool::open(const std::filesystem::path& file,
                                                             std::size_t size) {
  std::unique_ptr<ConnectionPool> pool(new ConnectionPool());
  for (std::size_t i = 0; i < size; ++i) {
    auto connection = sqlite::Connection::open(file);
    if (!connection) {
      return connection.error();
    }
    pool->idle_.push_back(std::move(*connection));
  }
  return pool;
}

ConnectionPool::Lease ConnectionPool::acquire() {
  std::unique_lock lock(mutex_);
  available_.wait(lock, [this] { return !idle_.empty(); });
  auto connection = std::move(idle_.back());
  idle_.pop_back();
  return Lease(*this, std::move(connection));
}

void ConnectionPool::give_back(std::unique_ptr<sqlite::Connection> connection) {
  {
    std::lock_guard lock(mutex_);
    idle_.push_back(std::move(connection));
  }
  available_.notify_one();
}

}  // namespace ostrel::service
