// Build-time packer of the web client.
//
//   ostrel_pack_assets --input <client dir> --output <dir> [--function <name>]
//
// Compresses every file under the client directory with Brotli, concatenates the results into
// <dir>/client.bin, and writes <dir>/embedded_table.cpp (a perfect hash from path to location,
// implementing ostrel/host/embedded_assets.hpp through `const EmbeddedTable& <name>()`) and
// <dir>/embedded_blob.S (which pulls client.bin in with .incbin: a 20 MB C array would take the
// compiler minutes and gigabytes).
//
// It runs on every build, so it is careful to be cheap when nothing changed: a manifest records
// each file's size and modification time with where its compressed bytes sit in client.bin, and an
// unchanged file reuses those bytes instead of being compressed again. Outputs are rewritten only
// when their content differs, so an unchanged client recompiles and relinks nothing.

#include <brotli/encode.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <nlohmann/json.hpp>
#include <ostrel/host/mime_types.hpp>
#include <ostrel/host/perfect_hash.hpp>
#include <ostrel/result.hpp>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using ostrel::Error;
using ostrel::make_error;
using ostrel::Result;

// Bump when the manifest or the compressed form changes meaning, so old outputs are not reused.
constexpr int kManifestFormat = 1;
// Quality 11 on multi-megabyte files costs more build time than the few percent it saves.
constexpr std::uintmax_t kLargeFile = 1024 * 1024;
constexpr int kQualitySmall = 11;
constexpr int kQualityLarge = 9;

struct Options {
  fs::path input;
  fs::path output;
  std::string function = "embedded_client";
};

struct SourceFile {
  std::string path;  // leading `/`
  fs::path file;
  std::uintmax_t size = 0;
  std::int64_t mtime = 0;
};

struct PackedFile {
  std::string path;
  std::uintmax_t size = 0;
  std::int64_t mtime = 0;
  int quality = 0;
  std::uint64_t offset = 0;  // into the blob
  std::uint64_t compressed_size = 0;
};

bool is_identifier(std::string_view name) {
  if (name.empty() || (name.front() >= '0' && name.front() <= '9')) {
    return false;
  }
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  });
}

Result<Options> parse_options(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (i + 1 >= argc) {
      return make_error("missing value after " + std::string(arg));
    }
    const std::string value = argv[++i];
    if (arg == "--input") {
      options.input = value;
    } else if (arg == "--output") {
      options.output = value;
    } else if (arg == "--function") {
      options.function = value;
    } else {
      return make_error("unknown option " + std::string(arg));
    }
  }
  if (options.input.empty() || options.output.empty()) {
    return make_error(
        "usage: ostrel_pack_assets --input <client dir> --output <dir> "
        "[--function <name>]");
  }
  if (!is_identifier(options.function)) {
    return make_error("--function must be a C++ identifier: " + options.function);
  }
  return options;
}

Result<std::string> read_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    return make_error("cannot read " + file.string());
  }
  std::string data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) {
    return make_error("cannot read " + file.string());
  }
  return data;
}

// Leaves an unchanged file untouched (and its modification time with it), and replaces a changed
// one in a single rename so an interrupted build never leaves half an output behind.
Result<void> write_if_changed(const fs::path& file, std::string_view content) {
  std::error_code ec;
  if (fs::is_regular_file(file, ec) && fs::file_size(file, ec) == content.size()) {
    auto existing = read_file(file);
    if (existing && existing.value() == content) {
      return {};
    }
  }
  const fs::path temp = file.string() + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    out.close();
    if (!out) {
      fs::remove(temp, ec);
      return make_error("cannot write " + temp.string());
    }
  }
  fs::rename(temp, file, ec);
  if (ec) {
    fs::remove(temp, ec);
    return make_error("cannot replace " + file.string());
  }
  return {};
}

Result<std::vector<SourceFile>> list_client(const fs::path& root) {
  std::vector<SourceFile> files;
  std::error_code ec;
  // Directory symlinks are not followed, so a link loop cannot hang the build.
  fs::recursive_directory_iterator it(root, ec);
  for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_regular_file(ec) || ec) {
      continue;
    }
    SourceFile file;
    file.file = it->path();
    file.path = "/" + fs::relative(it->path(), root, ec).generic_string();
    file.size = it->file_size(ec);
    if (ec) {
      break;
    }
    file.mtime = static_cast<std::int64_t>(it->last_write_time(ec).time_since_epoch().count());
    if (ec) {
      break;
    }
    files.push_back(std::move(file));
  }
  if (ec) {
    return make_error("cannot list " + root.string() + ": " + ec.message());
  }
  std::sort(files.begin(), files.end(),
            [](const SourceFile& a, const SourceFile& b) { return a.path < b.path; });
  return files;
}

BrotliEncoderMode mode_for(std::string_view mime) {
  if (mime.starts_with("text/") || mime == "application/json" || mime == "image/svg+xml" ||
      mime == "application/xml" || mime == "application/manifest+json") {
    return BROTLI_MODE_TEXT;
  }
  if (mime.starts_with("font/")) {
    return BROTLI_MODE_FONT;
  }
  return BROTLI_MODE_GENERIC;
}

Result<std::string> compress(std::string_view data, int quality, BrotliEncoderMode mode) {
  std::size_t size = BrotliEncoderMaxCompressedSize(data.size());
  if (size == 0) {
    return make_error("file too large to compress");
  }
  std::string out(size, '\0');
  if (BrotliEncoderCompress(quality, BROTLI_DEFAULT_WINDOW, mode, data.size(),
                            reinterpret_cast<const std::uint8_t*>(data.data()), &size,
                            reinterpret_cast<std::uint8_t*>(out.data())) == BROTLI_FALSE) {
    return make_error("Brotli compression failed");
  }
  out.resize(size);
  return out;
}

// The previous run's outputs, when they are intact enough to take compressed bytes from.
struct Previous {
  std::map<std::string, PackedFile, std::less<>> files;
  std::string blob;
};

Previous load_previous(const fs::path& output) {
  Previous previous;
  auto text = read_file(output / "pack-manifest.json");
  if (!text) {
    return previous;
  }
  const json manifest = json::parse(text.value(), nullptr, false);
  if (manifest.is_discarded() || manifest.value("format", 0) != kManifestFormat ||
      !manifest.contains("files") || !manifest["files"].is_array()) {
    return previous;
  }
  auto blob = read_file(output / "client.bin");
  if (!blob || blob.value().size() != manifest.value("blob_size", std::uint64_t{0})) {
    return previous;
  }
  try {
    for (const json& f : manifest["files"]) {
      PackedFile p;
      p.path = f.at("path").get<std::string>();
      p.size = f.at("size").get<std::uintmax_t>();
      p.mtime = f.at("mtime").get<std::int64_t>();
      p.quality = f.at("quality").get<int>();
      p.offset = f.at("offset").get<std::uint64_t>();
      p.compressed_size = f.at("compressed_size").get<std::uint64_t>();
      if (p.offset > blob.value().size() || p.compressed_size > blob.value().size() - p.offset) {
        return {};
      }
      previous.files.emplace(p.path, std::move(p));
    }
  } catch (const json::exception&) {
    return {};
  }
  previous.blob = std::move(blob.value());
  return previous;
}

// A C++ string literal holding `text` byte for byte. Octal escapes end after three digits, so a
// following digit can never be swallowed into one the way it can with `\x`.
std::string cpp_literal(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\' || u < 0x20 || u >= 0x7f) {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\%03o", u);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string blob_symbol(const Options& options, std::string_view which) {
  return "ostrel_" + options.function + "_blob_" + std::string(which);
}

std::string generate_table(const Options& options, const std::vector<PackedFile>& files,
                           const ostrel::host::PerfectHash& hash, std::uint64_t blob_size) {
  std::vector<const PackedFile*> by_slot(files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    by_slot[hash.slot_of_key[i]] = &files[i];
  }
  const std::string start = blob_symbol(options, "start");
  std::ostringstream out;
  out << "// Generated by ostrel_pack_assets. Do not edit.\n"
      << "#include <array>\n#include <cstddef>\n#include <cstdint>\n\n"
      << "#include <ostrel/host/embedded_assets.hpp>\n\n"
      << "extern \"C\" __attribute__((visibility(\"hidden\"))) const unsigned char " << start
      << "[];\n\n"
      << "namespace ostrel::host {\nnamespace {\n\n"
      << "constexpr std::array<EmbeddedSlot, " << files.size() << "> kSlots = {{\n";
  for (const PackedFile* f : by_slot) {
    out << "    {" << cpp_literal(f->path) << ", " << f->offset << "U, " << f->compressed_size
        << "U, " << f->size << "U, " << cpp_literal(ostrel::host::mime_type_for_path(f->path))
        << "},\n";
  }
  out << "}};\n\n"
      << "constexpr std::array<std::int32_t, " << files.size() << "> kDisplacements = {{";
  for (std::size_t i = 0; i < hash.displacements.size(); ++i) {
    out << (i % 12 == 0 ? "\n    " : " ") << hash.displacements[i] << ",";
  }
  out << "\n}};\n\n"
      << "constexpr std::size_t kBlobSize = " << blob_size << "U;\n\n"
      << "constinit const EmbeddedTable kTable(kSlots, kDisplacements, " << start
      << ", kBlobSize);\n\n"
      << "}  // namespace\n\n"
      << "const EmbeddedTable& " << options.function << "() { return kTable; }\n\n"
      << "}  // namespace ostrel::host\n";
  return out.str();
}

Result<std::string> generate_assembly(const Options& options, const fs::path& blob_file) {
  const std::string path = blob_file.string();
  if (path.find_first_of("\"\\\n") != std::string::npos) {
    return make_error("output path cannot be named in an .incbin directive: " + path);
  }
  const std::string start = blob_symbol(options, "start");
  const std::string end = blob_symbol(options, "end");
  std::ostringstream out;
  out << "/* Generated by ostrel_pack_assets. Do not edit. */\n"
      << "  .section .rodata\n"
      << "  .balign 16\n"
      << "  .global " << start << "\n  .hidden " << start << "\n  .type " << start << ", @object\n"
      << start << ":\n"
      << "  .incbin \"" << path << "\"\n"
      << "  .global " << end << "\n  .hidden " << end << "\n"
      << end << ":\n"
      << "  .size " << start << ", " << end << " - " << start << "\n"
      << "  .section .note.GNU-stack,\"\",@progbits\n";
  return out.str();
}

Result<void> pack(const Options& options) {
  std::error_code ec;
  if (!fs::is_directory(options.input, ec)) {
    return make_error("web client directory not found: " + options.input.string() +
                      " (build the web client first, or point OSTREL_CLIENT_DIR at one)");
  }
  fs::create_directories(options.output, ec);
  if (ec) {
    return make_error("cannot create " + options.output.string() + ": " + ec.message());
  }
  const fs::path output = fs::absolute(options.output);

  auto sources = list_client(options.input);
  if (!sources) {
    return sources.error();
  }
  const Previous previous = load_previous(output);

  std::string blob;
  std::vector<PackedFile> packed;
  packed.reserve(sources.value().size());
  std::size_t compressed_now = 0;
  for (const SourceFile& source : sources.value()) {
    PackedFile p;
    p.path = source.path;
    p.size = source.size;
    p.mtime = source.mtime;
    p.quality = source.size > kLargeFile ? kQualityLarge : kQualitySmall;
    p.offset = blob.size();
    const auto old = previous.files.find(source.path);
    if (old != previous.files.end() && old->second.size == p.size && old->second.mtime == p.mtime &&
        old->second.quality == p.quality) {
      blob.append(previous.blob, old->second.offset, old->second.compressed_size);
      p.compressed_size = old->second.compressed_size;
    } else {
      auto data = read_file(source.file);
      if (!data) {
        return data.error();
      }
      // The recorded size must be the size of the bytes compressed, even if the file changed
      // between listing and reading.
      p.size = data.value().size();
      auto compressed =
          compress(data.value(), p.quality, mode_for(ostrel::host::mime_type_for_path(p.path)));
      if (!compressed) {
        return make_error(p.path + ": " + compressed.error().message);
      }
      blob += compressed.value();
      p.compressed_size = compressed.value().size();
      ++compressed_now;
    }
    packed.push_back(std::move(p));
  }

  std::vector<std::string> keys;
  keys.reserve(packed.size());
  for (const PackedFile& p : packed) {
    keys.push_back(p.path);
  }
  auto hash = ostrel::host::build_perfect_hash(keys);
  if (!hash) {
    return hash.error();
  }

  json manifest{{"format", kManifestFormat}, {"blob_size", blob.size()}, {"files", json::array()}};
  for (const PackedFile& p : packed) {
    manifest["files"].push_back({{"path", p.path},
                                 {"size", p.size},
                                 {"mtime", p.mtime},
                                 {"quality", p.quality},
                                 {"offset", p.offset},
                                 {"compressed_size", p.compressed_size}});
  }

  const fs::path blob_file = output / "client.bin";
  auto assembly = generate_assembly(options, blob_file);
  if (!assembly) {
    return assembly.error();
  }
  const std::string table = generate_table(options, packed, hash.value(), blob.size());
  const std::string manifest_text = manifest.dump(1) + "\n";
  // A manifest must never describe a blob other than the one beside it: the old one goes before
  // anything changes, and the new one is written last.
  const fs::path manifest_file = output / "pack-manifest.json";
  if (auto existing = read_file(manifest_file); !existing || existing.value() != manifest_text) {
    fs::remove(manifest_file, ec);
  }
  const std::vector<std::pair<fs::path, std::string_view>> outputs = {
      {blob_file, blob},
      {output / "embedded_table.cpp", table},
      {output / "embedded_blob.S", assembly.value()},
      {manifest_file, manifest_text},
  };
  for (const auto& [file, content] : outputs) {
    if (auto written = write_if_changed(file, content); !written) {
      return written.error();
    }
  }
  if (compressed_now > 0) {
    std::printf("ostrel_pack_assets: %zu files (%zu compressed now), %zu bytes packed\n",
                packed.size(), compressed_now, blob.size());
  }
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  auto options = parse_options(argc, argv);
  if (!options) {
    std::fprintf(stderr, "ostrel_pack_assets: %s\n", options.error().message.c_str());
    return 2;
  }
  if (auto packed = pack(options.value()); !packed) {
    std::fprintf(stderr, "ostrel_pack_assets: %s\n", packed.error().message.c_str());
    return 1;
  }
  return 0;
}
