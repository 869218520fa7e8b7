#pragma once

// Answers the private origin's requests from the embedded table.

#include <optional>
#include <string>
#include <string_view>

#include <ostrel/host/embedded_assets.hpp>
#include <ostrel/result.hpp>

namespace ostrel::host {

struct Asset {
  std::string path;  // the stored path that answered, e.g. `/pdfjs/web/viewer.html`
  std::string mime;
  std::string bytes;  // decompressed
};

// The table key tried first for a requested path: query and fragment dropped, one trailing `/`
// dropped, percent-decoded (a malformed escape stays as written), leading `/` dropped; empty
// means `index.html`. Returned without a leading `/`.
std::string request_path_key(std::string_view request_path);

// Looks up the key, then key + `.html`, then key + `/index.html`, then `index.html`, and
// decompresses the first hit (no cache: every request decompresses). A key holding NUL or a `..`
// segment goes straight to `index.html`. nullopt only when `index.html` itself is missing; an
// error value when the stored bytes do not decompress to their recorded size.
Result<std::optional<Asset>> resolve_asset(const EmbeddedTable& table,
                                           std::string_view request_path);

// Decompresses one stored entry.
Result<std::string> decompress_entry(const EmbeddedTable& table, const EmbeddedEntry& entry);

}  // namespace ostrel::host
