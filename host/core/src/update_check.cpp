/*
 * Asks a list of endpoints for a release manifest, decides whether it offers something newer than
 * the running version and picks the package for the target; a separate call downloads a package.
 * Both go through UpdateFetcher, which reports transport failures as errors and leaves the HTTP
 * status for this code to judge.
 */
#include <algorithm>
#include <cctype>

#include <ostrel/host/update_check.hpp>

namespace ostrel::host {
namespace {

// A manifest is small: a check that has not finished by then is not going to.
constexpr std::chrono::milliseconds kDefaultCheckTimeout{60000};

// Header names compare without regard to case. The casts are needed because std::tolower is
// undefined for negative values other than EOF.
bool names(const std::pair<std::string, std::string>& header, std::string_view name) {
  return std::equal(header.first.begin(), header.first.end(), name.begin(), name.end(),
                    [](char a, char b) {
                      return std::tolower(static_cast<unsigned char>(a)) ==
                             std::tolower(static_cast<unsigned char>(b));
                    });
}

// An Accept header from the caller wins, however it is spelled; the default is added only when
// there is none.
HeaderList with_default_accept(HeaderList headers, std::string_view accept) {
  const bool given = std::any_of(headers.begin(), headers.end(),
                                 [](const auto& header) { return names(header, "accept"); });
  if (!given) headers.emplace_back("Accept", std::string(accept));
  return headers;
}

void note(const UpdateLog& log, const std::string& line) {
  if (log) log(line);
}

}  // namespace

// Tries the endpoints in order and stops at the first that gives a readable manifest. An empty
// optional means there is no update, while an error means the check itself failed.
Result<std::optional<UpdateFound>> check_for_update(const UpdateCheckRequest& request,
                                                    UpdateFetcher& fetcher, const UpdateLog& log) {
  auto current = parse_semantic_version(request.current_version);
  if (!current) return current.error();

  // Holds the latest transport or parse error for the case that no endpoint works. A bad status is
  // only logged, so if every endpoint answers 500 the caller gets the general message below.
  std::optional<Error> remembered;
  std::optional<UpdateManifest> manifest;
  for (const auto& endpoint : request.endpoints) {
    UpdateFetchRequest fetch;
    fetch.url = expand_update_endpoint(endpoint, request.target, current->text());
    fetch.headers = with_default_accept(request.headers, "application/json");
    fetch.what = "update manifest";
    fetch.max_bytes = kMaxManifestBytes;
    fetch.timeout = request.timeout.value_or(kDefaultCheckTimeout);
    fetch.accept_encoding = true;
    auto response = fetcher.get(fetch);
    if (!response) {
      note(log, response.error().message);
      remembered = response.error();
      continue;
    }
    // 204 is a valid answer meaning no update, so the remaining endpoints are not asked.
    if (response->status == 204) return std::optional<UpdateFound>();
    if (response->status < 200 || response->status >= 300) {
      note(log, "update endpoint did not respond with a successful status code (" +
                    std::to_string(response->status) + " from " + fetch.url + ")");
      continue;
    }
    auto parsed = parse_update_manifest(response->body);
    if (!parsed) {
      note(log, parsed.error().message);
      remembered = parsed.error();
      continue;
    }
    manifest = std::move(*parsed);
    break;
  }
  if (!manifest) {
    if (remembered) return *remembered;
    return make_error("Could not fetch a valid release JSON from the remote");
  }
  // This comes before the package is chosen, so a manifest that lacks this target is no error when
  // there is nothing to install.
  if (!offers_update(manifest->version, *current)) return std::optional<UpdateFound>();

  // An explicit target_key replaces the keys derived from the target; there is no fallback to
  // them.
  const auto keys = request.target_key ? std::vector<std::string>{*request.target_key}
                                       : update_target_keys(request.target);
  auto package = select_release_package(*manifest, keys);
  if (!package) return package.error();
  return std::optional<UpdateFound>(
      UpdateFound{current->text(), std::move(*manifest), std::move(*package)});
}

Result<std::string> download_package(const PackageRequest& request, UpdateFetcher& fetcher,
                                     const PackageProgress& progress) {
  UpdateFetchRequest fetch;
  fetch.url = request.url;
  fetch.headers = with_default_accept(request.headers, "application/octet-stream");
  fetch.what = "update package";
  fetch.max_bytes = request.max_bytes;
  fetch.timeout = request.timeout;
  fetch.stall_timeout = request.stall_timeout;
  fetch.on_start = progress.started;
  fetch.on_piece = progress.piece;
  auto response = fetcher.get(fetch);
  if (!response) return response.error();
  if (response->status < 200 || response->status >= 300) {
    return make_error("Download request failed with status: " + std::to_string(response->status));
  }
  // Reached only after a complete 2xx download; the started and piece callbacks have already run
  // inside get and may have been called for a download that then failed.
  if (progress.finished) progress.finished();
  return std::move(response->body);
}

}  // namespace ostrel::host
