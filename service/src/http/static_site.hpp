#pragma once

// Serves the browser build of the web client: existing files with their content types, and
// index.html for every other path so the client's router can take over.

#include <filesystem>
#include <optional>
#include <string_view>

#include "http/envelope.hpp"

namespace ostrel::service {

class StaticSite {
 public:
  // Nothing when the directory does not exist (the service then serves the API only).
  static std::optional<StaticSite> open(const std::filesystem::path& client_dir);

  Reply serve(std::string_view raw_path) const;
  const std::filesystem::path& root() const { return root_; }

 private:
  explicit StaticSite(std::filesystem::path root) : root_(std::move(root)) {}
  Reply file_reply(const std::filesystem::path& path, bool immutable) const;

  std::filesystem::path root_;  // canonical
};

}  // namespace ostrel::service
