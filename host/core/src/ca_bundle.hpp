#pragma once

// The certificates the HTTP channel trusts when a development build adds one of its own.

#include <string>
#include <string_view>

#include <ostrel/result.hpp>

namespace ostrel::host {

// The system's CA bundle (the one libcurl was built to use) followed by `extra_pem`, for
// CURLOPT_CAINFO_BLOB, which replaces the bundle file rather than adding to it. Fails when
// `extra_pem` holds no PEM certificate; a system bundle that cannot be read leaves only
// `extra_pem`.
Result<std::string> ca_bundle_with(std::string_view extra_pem);

}  // namespace ostrel::host
