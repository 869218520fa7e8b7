#pragma once

// Which build of the application a release is looked up for (operating system, processor,
// bundle type) and the update endpoint with its placeholders filled in.

#include <string>
#include <string_view>
#include <vector>

namespace ostrel::host {

struct UpdateTarget {
  std::string os;           // `linux`
  std::string arch;         // `x86_64`, `aarch64`, ...
  std::string bundle_type;  // empty when the application does not know it
};

// The target this executable was built for.
UpdateTarget running_update_target(std::string bundle_type);

// The keys looked up in a manifest's `platforms`, in order: `{os}-{arch}-{bundle_type}` (when
// the bundle type is known), then `{os}-{arch}`.
std::vector<std::string> update_target_keys(const UpdateTarget& target);

// Replaces `{{current_version}}`, `{{target}}` (the operating system), `{{arch}}` and
// `{{bundle_type}}`, written plainly or percent-encoded (`%7B%7Btarget%7D%7D`), with the values
// percent-encoded where a URL needs it.
std::string expand_update_endpoint(std::string_view endpoint, const UpdateTarget& target,
                                   std::string_view current_version);

}  // namespace ostrel::host
