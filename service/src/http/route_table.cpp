/*
 * Splits route patterns into segments and matches decoded request paths against them.
 * RouteTable::build checks each pattern once; find then scans the entries in order, filters them
 * with matches and ranks them with more_specific. A Lookup points at a route inside the table, so
 * it is valid only while the table's entries live.
 */
#include "http/route_table.hpp"

#include <algorithm>

namespace ostrel::service {

std::optional<std::string> RequestContext::query_value(std::string_view name) const {
  // For a repeated name, find on a multimap yields one of the values without promising which.
  const auto found = query.find(name);
  if (found == query.end()) {
    return std::nullopt;
  }
  return found->second;
}

std::optional<std::string> RequestContext::form_value(std::string_view name) const {
  const auto found = form.find(name);
  if (found == form.end()) {
    return std::nullopt;
  }
  return found->second;
}

std::optional<std::string> RequestContext::named_value(std::string_view name) const {
  const auto found = params.find(name);
  // The path wins over the query, so a query value cannot replace the id that the path names.
  if (found != params.end()) {
    return found->second;
  }
  return query_value(name);
}

bool is_write_method(std::string_view method) {
  return method == "POST" || method == "PUT" || method == "PATCH" || method == "DELETE";
}

Result<RouteTable> RouteTable::build(std::vector<Route> routes) {
  RouteTable table;
  for (Route& route : routes) {
    const std::string& pattern = route.pattern;
    if (pattern.size() < 2 || pattern.front() != '/') {
      return make_error("route pattern must start with '/': " + pattern);
    }
    // The route is moved here, which empties what `pattern` refers to; later code reads
    // entry.route.pattern. `rest` views that string, so the entry must stay put until the loop
    // ends.
    Entry entry{std::move(route), {}};
    std::string_view rest = std::string_view(entry.route.pattern).substr(1);
    for (;;) {
      const auto slash = rest.find('/');
      const std::string_view part = rest.substr(0, slash);
      // Catches "//" as well as a trailing slash: "/api/" leaves an empty last part.
      if (part.empty()) {
        return make_error("route pattern has an empty segment: " + entry.route.pattern);
      }
      if (part.front() == '{') {
        // The shortest valid parameter is three characters, such as "{a}".
        if (part.size() < 3 || part.back() != '}') {
          return make_error("route pattern has a malformed parameter: " + entry.route.pattern);
        }
        entry.segments.push_back({std::string(part.substr(1, part.size() - 2)), true});
      } else {
        entry.segments.push_back({std::string(part), false});
      }
      if (slash == std::string_view::npos) {
        break;
      }
      rest = rest.substr(slash + 1);
    }
    for (const Entry& existing : table.entries_) {
      if (existing.route.method == entry.route.method &&
          existing.route.pattern == entry.route.pattern) {
        return make_error("two routes for " + entry.route.method + " " + entry.route.pattern);
      }
    }
    if (!entry.route.handler) {
      return make_error("route without a handler: " + entry.route.pattern);
    }
    table.entries_.push_back(std::move(entry));
  }
  return table;
}

bool RouteTable::matches(const Entry& entry, const std::vector<std::string>& segments) {
  if (entry.segments.size() != segments.size()) {
    return false;
  }
  for (std::size_t i = 0; i < segments.size(); ++i) {
    const Segment& segment = entry.segments[i];
    // A parameter needs a non-empty value, so "/x/" does not match "/x/{id}".
    if (segment.parameter ? segments[i].empty() : segment.text != segments[i]) {
      return false;
    }
  }
  return true;
}

// The first position where the kinds differ decides: "/a/b/{y}" beats "/a/{x}/c" at the second
// segment, whatever follows.
bool RouteTable::more_specific(const Entry& a, const Entry& b) {
  for (std::size_t i = 0; i < a.segments.size() && i < b.segments.size(); ++i) {
    if (a.segments[i].parameter != b.segments[i].parameter) {
      return !a.segments[i].parameter;
    }
  }
  return false;
}

RouteTable::Lookup RouteTable::find(std::string_view method,
                                    const std::vector<std::string>& segments) const {
  Lookup lookup;
  const Entry* best = nullptr;
  bool path_known = false;
  for (const Entry& entry : entries_) {
    if (!matches(entry, segments)) {
      continue;
    }
    path_known = true;
    if (entry.route.method != method) {
      // Several matching patterns can share a method, which is listed once.
      if (std::find(lookup.allowed_methods.begin(), lookup.allowed_methods.end(),
                    entry.route.method) == lookup.allowed_methods.end()) {
        lookup.allowed_methods.push_back(entry.route.method);
      }
      continue;
    }
    // On a tie more_specific is false, so the route registered earlier stays.
    if (best == nullptr || more_specific(entry, *best)) {
      best = &entry;
    }
  }
  if (best == nullptr) {
    lookup.outcome = path_known ? Outcome::method_not_allowed : Outcome::not_found;
    return lookup;
  }
  lookup.outcome = Outcome::found;
  lookup.route = &best->route;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    // matches has ensured equal lengths, so one index serves both lists.
    if (best->segments[i].parameter) {
      lookup.params.emplace(best->segments[i].text, segments[i]);
    }
  }
  return lookup;
}

}  // namespace ostrel::service
