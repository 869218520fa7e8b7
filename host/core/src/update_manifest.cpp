/*
 * Turns the update server's JSON response into a checked manifest and picks the download for this
 * machine from it. Parsing validates the types of the known fields and then keeps the whole
 * document in `raw`; selection reads the URL and signature from that copy, not from separate
 * members. A manifest can therefore parse well and still yield no package, because a missing URL
 * or signature is reported only at selection.
 */
#include <regex>

#include <ostrel/host/update_manifest.hpp>

namespace ostrel::host {
namespace {

using nlohmann::json;

constexpr std::string_view kDeserializeFailed = "failed to deserialize update response: ";

Error deserialize_error(const std::string& detail) {
  return make_error(std::string(kDeserializeFailed) + detail);
}

// RFC 3339 date-time: `2025-01-31T10:00:00Z`, fractions and offsets allowed.
bool is_rfc3339(const std::string& text) {
  // The zone is required: `2025-01-31T10:00:00` fails, while the same text with `Z` or `+02:00`
  // passes. A space may replace the `T`, and second 60 is accepted for leap seconds. Being static,
  // the pattern is compiled once.
  static const std::regex pattern(
      R"(^\d{4}-(0[1-9]|1[0-2])-(0[1-9]|[12]\d|3[01])[Tt ]([01]\d|2[0-3]):[0-5]\d:([0-5]\d|60)(\.\d+)?([Zz]|[+-]([01]\d|2[0-3]):[0-5]\d)$)");
  return std::regex_match(text, pattern);
}

// A field that may be missing or null; otherwise it must be a string.
Result<std::optional<std::string>> optional_string(const json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || found->is_null()) return std::optional<std::string>();
  if (!found->is_string()) return deserialize_error(std::string("`") + key + "` is not a string");
  return std::optional<std::string>(found->get<std::string>());
}

}  // namespace

Result<UpdateManifest> parse_update_manifest(std::string_view body) {
  if (body.size() > kMaxManifestBytes) {
    return deserialize_error("the response is larger than " + std::to_string(kMaxManifestBytes) +
                             " bytes");
  }
  // With exceptions turned off, malformed input comes back as a discarded value, which has to be
  // tested before anything else is done with the document.
  json document = json::parse(body, nullptr, false);
  if (document.is_discarded()) return deserialize_error("the response is not valid JSON");
  if (!document.is_object()) return deserialize_error("the response is not a JSON object");

  UpdateManifest manifest;
  const auto version = document.find("version");
  if (version == document.end() || !version->is_string()) {
    return deserialize_error("missing field `version`");
  }
  auto parsed = parse_semantic_version(version->get<std::string>());
  if (!parsed) return deserialize_error(parsed.error().message);
  manifest.version = std::move(*parsed);

  auto notes = optional_string(document, "notes");
  if (!notes) return notes.error();
  manifest.notes = std::move(*notes);
  auto date = optional_string(document, "pub_date");
  if (!date) return date.error();
  if (*date && !is_rfc3339(**date)) {
    return deserialize_error("`pub_date` is not an RFC 3339 date-time: " + **date);
  }
  manifest.pub_date = std::move(*date);

  // Only the types are checked here; the values are dropped and read again from `raw` at
  // selection.
  for (const char* key : {"url", "signature"}) {
    if (auto field = optional_string(document, key); !field) return field.error();
  }
  if (const auto platforms = document.find("platforms");
      platforms != document.end() && !platforms->is_null()) {
    if (!platforms->is_object()) return deserialize_error("`platforms` is not an object");
    // Entries for other platforms are checked as well, so one malformed entry rejects the whole
    // manifest.
    for (const auto& [key, entry] : platforms->items()) {
      if (!entry.is_object()) return deserialize_error("platform `" + key + "` is not an object");
      for (const char* field : {"url", "signature"}) {
        if (auto value = optional_string(entry, field); !value) return value.error();
      }
    }
  }
  // This has to come last, because `version` is an iterator into `document` and the checks above
  // read from it.
  manifest.raw = std::move(document);
  return manifest;
}

Result<ReleasePackage> select_release_package(const UpdateManifest& manifest,
                                              const std::vector<std::string>& target_keys) {
  const json& raw = manifest.raw;
  const json* entry = &raw;
  if (const auto platforms = raw.find("platforms");
      platforms != raw.end() && platforms->is_object()) {
    // Once `platforms` is an object, the top-level `url` and `signature` no longer serve as a
    // fallback. They are used only when `platforms` is missing or null.
    entry = nullptr;
    // The order of the keys is their priority: with `linux-x86_64-deb` before `linux-x86_64`, the
    // bundle-specific entry wins. The first key found settles it, even if its entry turns out to
    // lack a URL.
    for (const auto& key : target_keys) {
      if (const auto found = platforms->find(key); found != platforms->end()) {
        entry = &*found;
        break;
      }
    }
    if (entry == nullptr) {
      return make_error("None of the fallback platforms `" + json(target_keys).dump() +
                        "` were found in the response `platforms` object");
    }
  }
  const auto text = [entry](const char* key) -> std::optional<std::string> {
    const auto found = entry->find(key);
    // An empty string is treated like a missing field.
    if (found == entry->end() || !found->is_string() ||
        found->get_ref<const std::string&>().empty()) {
      return std::nullopt;
    }
    return found->get<std::string>();
  };
  auto url = text("url");
  if (!url) return make_error("the `url` field was not set on the updater response");
  auto signature = text("signature");
  if (!signature) return make_error("the `signature` field was not set on the updater response");
  return ReleasePackage{std::move(*url), std::move(*signature)};
}

bool offers_update(const SemanticVersion& offered, const SemanticVersion& running) {
  // The comparison is strict, so offering the version that is already running is not an update.
  return compare_versions(offered, running) > 0;
}

}  // namespace ostrel::host
