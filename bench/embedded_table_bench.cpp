// Lookup + decompression cost of one request to the embedded client, the work the private scheme
// handler does for every file the web view loads (there is no cache of decompressed files).
//
//   embedded_table_bench [--iterations N] [path ...]
//
// Without paths it measures `/index.html`, the largest stored file and a client route that falls
// back to index.html. Prints mean and median microseconds per request for each path.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <ostrel/host/asset_resolver.hpp>
#include <ostrel/host/embedded_assets.hpp>

namespace {

using ostrel::host::EmbeddedTable;

std::string largest_path(const EmbeddedTable& table) {
  const auto slots = table.slots();
  const auto it = std::max_element(slots.begin(), slots.end(), [](const auto& a, const auto& b) {
    return a.original_size < b.original_size;
  });
  return it == slots.end() ? "/index.html" : std::string(it->path);
}

int measure(const EmbeddedTable& table, const std::string& path, int iterations) {
  std::vector<double> micros;
  micros.reserve(static_cast<std::size_t>(iterations));
  std::size_t bytes = 0;
  std::string served;
  for (int i = 0; i < iterations; ++i) {
    const auto start = std::chrono::steady_clock::now();
    auto asset = ostrel::host::resolve_asset(table, path);
    const auto stop = std::chrono::steady_clock::now();
    if (!asset.ok() || !asset.value()) {
      std::fprintf(stderr, "%s: %s\n", path.c_str(),
                   asset.ok() ? "not found" : asset.error().message.c_str());
      return 1;
    }
    bytes = asset.value()->bytes.size();
    served = asset.value()->path;
    micros.push_back(std::chrono::duration<double, std::micro>(stop - start).count());
  }
  double sum = 0;
  for (const double m : micros) sum += m;
  std::sort(micros.begin(), micros.end());
  const double median = micros[micros.size() / 2];
  std::printf("%-50s -> %-40s %10zu bytes  mean %9.2f us  median %9.2f us\n", path.c_str(),
              served.c_str(), bytes, sum / static_cast<double>(micros.size()), median);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  int iterations = 1000;
  std::vector<std::string> paths;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--iterations" && i + 1 < argc) {
      iterations = std::max(1, std::atoi(argv[++i]));
    } else {
      paths.emplace_back(arg);
    }
  }
  const EmbeddedTable& table = ostrel::host::embedded_client();
  std::printf("embedded client: %zu files, %zu compressed bytes, %d iterations per path\n",
              table.file_count(), table.blob().size(), iterations);
  if (paths.empty()) {
    paths = {"/index.html", largest_path(table), "/org-1/project-2/contracts?tab=claims"};
  }
  int status = 0;
  for (const std::string& path : paths) {
    status |= measure(table, path, iterations);
  }
  return status;
}
