#pragma once

// Finds the route for a method and a decoded path. Literal segments win over parameters at the
// first position where two matching patterns differ, so "/api/x/new" beats "/api/x/{id}".

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "http/route.hpp"
#include "ostrel/result.hpp"

namespace ostrel::service {

class RouteTable {
 public:
  // Refuses malformed patterns and a second route for the same method and pattern.
  static Result<RouteTable> build(std::vector<Route> routes);

  enum class Outcome { found, method_not_allowed, not_found };
  struct Lookup {
    Outcome outcome = Outcome::not_found;
    const Route* route = nullptr;
    std::map<std::string, std::string, std::less<>> params;
    std::vector<std::string> allowed_methods;  // for method_not_allowed
  };
  Lookup find(std::string_view method, const std::vector<std::string>& segments) const;

 private:
  struct Segment {
    std::string text;  // literal text, or the parameter name
    bool parameter = false;
  };
  struct Entry {
    Route route;
    std::vector<Segment> segments;
  };
  static bool matches(const Entry& entry, const std::vector<std::string>& segments);
  static bool more_specific(const Entry& a, const Entry& b);

  std::vector<Entry> entries_;
};

}  // namespace ostrel::service
