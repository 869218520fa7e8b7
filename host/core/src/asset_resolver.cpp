/*
 * Maps a request path to an embedded, brotli-compressed file. The path is reduced to a key, the
 * key is expanded into candidate names, and the first one present in the table is decompressed and
 * returned with its MIME type. The index page is the last candidate, so an unknown path yields
 * that page, and an empty result means the table lacks it as well.
 */
#include <brotli/decode.h>

#include <array>

#include <ostrel/host/asset_resolver.hpp>

namespace ostrel::host {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A malformed escape (`%zz`, a lone `%` at the end) is kept as written.
std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both digits must exist: `%41` gives 4 * 16 + 1 = 65, `A`. Decoded output is not scanned
    // again, so `%2541` stays `%41`.
    if (text[i] == '%' && i + 2 < text.size()) {
      const int hi = hex_value(text[i + 1]);
      const int lo = hex_value(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

// Stored paths never hold these; refusing them outright keeps the lookup a plain table lookup
// however the key was spelled.
bool is_suspicious_key(std::string_view key) {
  if (key.find('\0') != std::string_view::npos) {
    return true;
  }
  std::size_t start = 0;
  // `<=` lets the component after the last slash be checked; `start` then becomes size + 1 and
  // ends the loop. Only a whole `..` matches, so `a..b` passes.
  while (start <= key.size()) {
    const std::size_t end = std::min(key.find('/', start), key.size());
    if (key.substr(start, end - start) == "..") {
      return true;
    }
    start = end + 1;
  }
  return false;
}

}  // namespace

std::string request_path_key(std::string_view request_path) {
  // The query and fragment are cut before decoding, so an encoded `%3F` stays part of the name.
  // `/docs/?x=1` becomes `/docs`, then the key `docs`.
  std::string_view path = request_path.substr(0, request_path.find_first_of("?#"));
  if (path.ends_with('/')) {
    path.remove_suffix(1);
  }
  std::string decoded = percent_decode(path);
  if (decoded.empty()) {
    return "index.html";
  }
  if (decoded.front() == '/') {
    decoded.erase(0, 1);
  }
  return decoded;
}

Result<std::string> decompress_entry(const EmbeddedTable& table, const EmbeddedEntry& entry) {
  const std::span<const unsigned char> blob = table.blob();
  // Written as a subtraction, after the offset is known to fit, because `offset + size` could
  // overflow.
  if (entry.offset > blob.size() || entry.size > blob.size() - entry.offset) {
    return make_error("embedded file lies outside the blob");
  }
  std::string bytes(entry.original_size, '\0');
  std::size_t decoded_size = bytes.size();
  const BrotliDecoderResult result =
      BrotliDecoderDecompress(entry.size, blob.data() + entry.offset, &decoded_size,
                              reinterpret_cast<std::uint8_t*>(bytes.data()));
  // `decoded_size` goes in as the buffer's capacity and comes back as the bytes produced, so this
  // also catches a file shorter than recorded.
  if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded_size != entry.original_size) {
    return make_error("embedded file does not decompress to its recorded size");
  }
  return bytes;
}

Result<std::optional<Asset>> resolve_asset(const EmbeddedTable& table,
                                           std::string_view request_path) {
  const std::string key = request_path_key(request_path);
  std::array<std::string, 4> candidates;
  std::size_t count = 0;
  if (!is_suspicious_key(key)) {
    // The key `docs` tries `/docs`, `/docs.html` and `/docs/index.html`; a suspicious key skips
    // these and gets only the index page.
    candidates[count++] = "/" + key;
    candidates[count++] = "/" + key + ".html";
    candidates[count++] = "/" + key + "/index.html";
  }
  candidates[count++] = "/index.html";

  for (std::size_t i = 0; i < count; ++i) {
    const auto entry = table.find(candidates[i]);
    if (!entry) {
      continue;
    }
    auto bytes = decompress_entry(table, *entry);
    // A damaged entry is reported rather than passed over for the next candidate.
    if (!bytes) {
      return bytes.error();
    }
    return std::optional<Asset>(
        Asset{std::move(candidates[i]), std::string(entry->mime), std::move(bytes.value())});
  }
  return std::optional<Asset>();
}

}  // namespace ostrel::host
