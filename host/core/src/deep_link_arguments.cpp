/*
 * Picks out the arguments that start with the deep link prefix, case-sensitively, keeping their
 * order and duplicates; the bare prefix counts as a link.
 */
#include <ostrel/host/deep_link_arguments.hpp>

namespace ostrel::host {

bool is_deep_link_argument(std::string_view argument) {
  return argument.size() >= kDeepLinkPrefix.size() && argument.starts_with(kDeepLinkPrefix);
}

std::vector<std::string> deep_link_arguments(const std::vector<std::string>& arguments) {
  std::vector<std::string> links;
  for (const auto& argument : arguments) {
    if (is_deep_link_argument(argument)) links.push_back(argument);
  }
  return links;
}

}  // namespace ostrel::host
