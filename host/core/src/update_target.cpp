/*
 * Describes the running machine as an update target and uses that description in two ways: as the
 * keys to look up in a manifest's platforms, and as the values that fill the placeholders of an
 * endpoint URL. The architecture is fixed when the program is compiled, while the bundle type
 * comes from the caller and may be empty.
 */
#include <array>
#include <cctype>
#include <utility>

#include <ostrel/host/update_target.hpp>

namespace ostrel::host {
namespace {

constexpr std::string_view kArch =
#if defined(__x86_64__)
    "x86_64";
#elif defined(__aarch64__)
    "aarch64";
#elif defined(__i386__)
    "i686";
#elif defined(__arm__)
    "armv7";
#elif defined(__riscv) && __riscv_xlen == 64
    "riscv64";
#else
    "unknown";
#endif

std::string percent_encoded(std::string_view value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : value) {
    // The unsigned value is needed because isalnum is undefined for negative input and the shift
    // below must give an index from 0 to 15. For example `+` is 0x2B, so it becomes `%2B`.
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) || c == '-' || c == '.' || c == '_' || c == '~') {
      out.push_back(c);
    } else {
      out.push_back('%');
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 0x0f]);
    }
  }
  return out;
}

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) !=
        std::tolower(static_cast<unsigned char>(prefix[i]))) {
      return false;
    }
  }
  return true;
}

}  // namespace

UpdateTarget running_update_target(std::string bundle_type) {
  return UpdateTarget{"linux", std::string(kArch), std::move(bundle_type)};
}

std::vector<std::string> update_target_keys(const UpdateTarget& target) {
  const std::string base = target.os + "-" + target.arch;
  if (target.bundle_type.empty()) return {base};
  // The most specific key comes first, since the manifest lookup takes the first one that matches.
  return {base + "-" + target.bundle_type, base};
}

std::string expand_update_endpoint(std::string_view endpoint, const UpdateTarget& target,
                                   std::string_view current_version) {
  const std::array<std::pair<std::string_view, std::string>, 4> values = {{
      {"current_version", percent_encoded(current_version)},
      {"target", percent_encoded(target.os)},
      {"arch", percent_encoded(target.arch)},
      {"bundle_type", percent_encoded(target.bundle_type)},
  }};
  std::string out;
  std::size_t i = 0;
  while (i < endpoint.size()) {
    const std::string_view rest = endpoint.substr(i);
    bool replaced = false;
    // A placeholder is recognized as `{{arch}}` or in its percent-encoded form, where case is
    // ignored so that `%7b` works like `%7B`. An empty bundle type replaces its placeholder with
    // nothing.
    for (const auto& [name, value] : values) {
      const std::string plain = "{{" + std::string(name) + "}}";
      const std::string encoded = "%7B%7B" + std::string(name) + "%7D%7D";
      std::size_t length = 0;
      if (rest.starts_with(plain)) {
        length = plain.size();
      } else if (starts_with_ignoring_case(rest, encoded)) {
        length = encoded.size();
      }
      if (length > 0) {
        out += value;
        // The position advances by the placeholder's length in the endpoint, not by the value's,
        // so inserted text is never scanned again for placeholders.
        i += length;
        replaced = true;
        break;
      }
    }
    // Text that matches no known name, such as `{{other}}`, is copied through one character at a
    // time.
    if (!replaced) out.push_back(endpoint[i++]);
  }
  return out;
}

}  // namespace ostrel::host
