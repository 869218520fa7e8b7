/*
 * Receives, serves and deletes files, each kept as a row in storage and as bytes in the file
 * store. An upload is read into an incoming file, checked, and put in place through a callback
 * given to the storage call that records it. Reading and deleting both start from accessible_file,
 * which finds the row behind a key and asks the authoriser about the file's owner, because those
 * routes ask only for a signed-in caller.
 */
#include "files/file_routes.hpp"

#include <cstdlib>
#include <variant>

#include "access/authoriser.hpp"
#include "core/clock.hpp"
#include "core/log.hpp"
#include "files/content_disposition.hpp"
#include "files/file_store.hpp"
#include "files/storage_keys.hpp"
#include "http/content_types.hpp"
#include "http/dispatcher.hpp"
#include "records/activity_writer.hpp"
#include "storage/storage.hpp"

namespace ostrel::service {

namespace {

constexpr std::string_view kInvalidKey = "Invalid storage key";
constexpr std::string_view kStorageLimitExceeded = "Storage limit exceeded";
constexpr std::string_view kKeyTaken = "A file with this key already exists";
constexpr std::string_view kNoFile = "No file was uploaded";

Reply storage_error(Log& log, std::string_view what, const Error& error) {
  log.error(std::string(what) + ": " + error.message);
  return failure(500, text::kInternalError);
}

std::string last_segment(const std::string& key) {
  const auto slash = key.rfind('/');
  return slash == std::string::npos ? key : key.substr(slash + 1);
}

// Reads the single `file` part of an upload into an incoming file.
struct ReceivedUpload {
  bool complete = false;
  bool too_large = false;
  bool several_files = false;
  bool write_failed = false;
  bool has_file = false;
  std::string file_name;
  std::string part_type;
};

// Drives the read with two callbacks, one for the start of a part and one for a chunk of data;
// returning false from either asks the reader to stop. in_file_part carries what the first learned
// over to the second.
ReceivedUpload receive_file(UploadSource& upload, IncomingFile& incoming, std::uint64_t limit) {
  ReceivedUpload received;
  bool in_file_part = false;
  std::uint64_t dropped = 0;
  received.complete = upload.read(
      [&](const UploadSource::Part& part) {
        in_file_part = part.name == "file";
        if (in_file_part) {
          if (received.has_file) {
            received.several_files = true;
            return false;
          }
          received.has_file = true;
          received.file_name = part.filename;
          received.part_type = part.content_type;
        }
        return true;
      },
      [&](const char* data, std::size_t length) {
        if (!in_file_part) {
          return true;  // other fields are not used
        }
        // A file of exactly the limit is allowed. With a limit of 100 and 60 bytes written, a
        // chunk of 40 fits and one of 50 is dropped whole. The flag then keeps out later, smaller
        // chunks, which would otherwise leave a file with a gap in it.
        if (received.too_large || incoming.size() + length > limit) {
          // Read on (up to a point) and drop the rest, so the client gets the answer.
          received.too_large = true;
          dropped += length;
          return dropped <= kDrainLimit;
        }
        if (!incoming.write(data, length)) {
          received.write_failed = true;
          return false;
        }
        return true;
      });
  return received;
}

Reply upload(const FileRoutesDeps& deps, RequestContext& context) {
  // The checks on the key, the type, the body's form and the declared size all come before the
  // body is read, so a request bound to fail is refused without receiving its file.
  auto key = check_storage_key(context.query_value("key").value_or(""));
  if (!key) {
    return failure(400, kInvalidKey);
  }
  std::string content_type;
  if (auto requested = context.query_value("contentType"); requested && !requested->empty()) {
    content_type = normalised_content_type(*requested);
    if (content_type.empty()) {
      return failure(400, "Invalid content type");
    }
  }
  if (context.upload == nullptr || !context.upload->is_multipart()) {
    return failure(400, "Expected a multipart body with one file field");
  }
  if (deps.files.blocked(*key)) {
    return failure(409, kKeyTaken);
  }
  // Refused before receiving anything when even the smallest file this body can carry would not
  // fit; the exact check follows once the size is known.
  const std::uint64_t declared =
      std::strtoull(context.header("Content-Length").c_str(), nullptr, 10);
  // A missing or unreadable Content-Length parses as 0 and skips this early test. The comparison
  // also keeps the unsigned subtraction below from wrapping round when the body is smaller than
  // the allowance.
  if (declared > kMultipartOverhead) {
    auto used = deps.storage.storage_used_by(context.organisation->id);
    if (!used) {
      return storage_error(deps.log, "reading storage use", used.error());
    }
    if (*used + (declared - kMultipartOverhead) > storage_limit_of(*context.organisation)) {
      return failure(403, kStorageLimitExceeded);
    }
  }
  auto incoming = deps.files.receive();
  if (!incoming) {
    return storage_error(deps.log, "receiving an upload", incoming.error());
  }
  const ReceivedUpload received = receive_file(*context.upload, **incoming, deps.max_upload_bytes);
  // The specific reasons are tested before complete, because a read stopped by a callback may
  // count as incomplete too, and the client should hear the actual cause.
  if (received.too_large) {
    return failure(413, "File too large");
  }
  if (received.several_files) {
    return failure(400, "Only one file can be uploaded at a time");
  }
  if (received.write_failed) {
    deps.log.error("writing an upload of " + *key + " failed");
    return failure(500, text::kInternalError);
  }
  if (!received.complete) {
    return failure(400, "The upload was incomplete");
  }
  if (!received.has_file) {
    return failure(400, kNoFile);
  }
  if (auto finished = (*incoming)->finish(); !finished) {
    return storage_error(deps.log, "finishing an upload", finished.error());
  }

  const std::string name = clean_file_name(received.file_name, last_segment(*key));
  // The type is chosen in order: the contentType query value, then the type sent with the part,
  // then the cleaned name. application/octet-stream counts as no answer, even when asked for, so a
  // part sent as that and named plan.pdf gets the type its name gives.
  if (content_type.empty()) {
    content_type = normalised_content_type(received.part_type);
  }
  if (content_type.empty() || content_type == "application/octet-stream") {
    content_type = std::string(content_type_for_name(name));
  }

  // The dispatcher has checked membership: of the named project, else of the named (or the
  // caller's own) organisation.
  StoredFile file;
  file.key = *key;
  file.organisation_id = context.organisation->id;
  file.project_id = context.project ? std::optional(context.project->id) : std::nullopt;
  file.name = name;
  file.size = (*incoming)->size();
  file.content_type = content_type;
  file.created_at = now_iso();
  file.uploader_id = context.user->id;

  // A project upload is a document of the project, its log starting with the upload.
  std::optional<NewLoggedRecord> document;
  if (context.project) {
    document = NewLoggedRecord{NewRecord{"document",
                                         context.organisation->id,
                                         context.project->id,
                                         std::nullopt,
                                         {{"key", file.key},
                                          {"name", file.name},
                                          {"size", file.size},
                                          {"type", file.content_type},
                                          {"uploadedBy", file.uploader_id.value_or("")}}},
                               created_entry(*context.user)};
  }
  IncomingFile& bytes = **incoming;
  // Placing the bytes is left to a callback that goes in with the row, the limit and the document,
  // so ownership of the key and the limit can be settled before anything is placed. The lambda
  // holds references to locals and must not be kept beyond this call.
  auto stored = deps.storage.store_file(file, storage_limit_of(*context.organisation), document,
                                        [&] { return deps.files.place(bytes, file.key); });
  if (!stored) {
    return storage_error(deps.log, "storing " + file.key, stored.error());
  }
  switch (stored->outcome) {
    case StoreFileOutcome::owned_by_someone_else:
      return failure(409, kKeyTaken);
    case StoreFileOutcome::storage_limit_exceeded:
      return failure(403, kStorageLimitExceeded);
    case StoreFileOutcome::stored:
      break;
  }
  nlohmann::json reply = {
      {"key", file.key}, {"name", file.name}, {"size", file.size}, {"type", file.content_type}};
  if (stored->document_id) {
    reply["documentId"] = *stored->document_id;
  }
  return success(std::move(reply));
}

// Only the exact text true counts; 1, TRUE or an absent value is false.
bool is_true(const std::optional<std::string>& value) { return value && *value == "true"; }

// The stored file behind a key the caller gave, once the caller may read it (or delete it, for
// `write`); otherwise the reply that refuses the request.
std::variant<StoredFile, Reply> accessible_file(const FileRoutesDeps& deps, RequestContext& context,
                                                const std::string& key_text, bool write) {
  auto key = check_storage_key(key_text);
  if (!key) {
    return failure(400, kInvalidKey);
  }
  auto file = deps.storage.find_stored_file(*key);
  if (!file) {
    return storage_error(deps.log, "looking up " + *key, file.error());
  }
  if (!*file) {
    return failure(404, text::kNotFound);
  }
  // Access follows the owner recorded in the row, not anything the caller sent. The result is
  // layered: a failed check is a 500, a refusal carries its own status and message, and an empty
  // one lets the caller through.
  auto refusal = deps.authoriser.check_owner_access(*context.user, (*file)->organisation_id,
                                                    (*file)->project_id, write);
  if (!refusal) {
    return storage_error(deps.log, "checking access to " + *key, refusal.error());
  }
  if (*refusal) {
    return failure((*refusal)->status, (*refusal)->message);
  }
  return std::move(**file);
}

Reply read(const FileRoutesDeps& deps, RequestContext& context) {
  auto found = accessible_file(deps, context, context.params.at("key"), false);
  if (auto* refused = std::get_if<Reply>(&found)) {
    return std::move(*refused);
  }
  const auto& stored = std::get<StoredFile>(found);
  auto opened = deps.files.open_file(stored.key);
  if (!opened) {
    return storage_error(deps.log, "opening " + stored.key, opened.error());
  }
  // The row exists but the bytes do not. The client gets the same 404 as for an unknown key, and
  // the log keeps the difference.
  if (!*opened) {
    deps.log.error("stored file " + stored.key + " is recorded but missing on disk");
    return failure(404, text::kNotFound);
  }
  // preview wins when both are sent, so download=true with preview=true is shown inline.
  const bool download =
      is_true(context.query_value("download")) && !is_true(context.query_value("preview"));
  Reply reply;
  reply.file = std::move(*opened);
  reply.content_type = stored.content_type;
  reply.with_header("Content-Disposition",
                    content_disposition(download ? "attachment" : "inline", stored.name));
  // Stops browsers from guessing a type other than the stored one from the file's bytes.
  reply.with_header("X-Content-Type-Options", "nosniff");
  // A stored HTML or SVG file shown inline runs in a sandbox with an opaque origin, never with
  // the service's cookies and pages.
  reply.with_header("Content-Security-Policy", "sandbox");
  // Keeps shared caches from storing the file and makes the browser ask again before reusing its
  // copy, so access is checked again on reuse.
  reply.with_header("Cache-Control", "private, no-cache");
  return reply;
}

Reply remove(const FileRoutesDeps& deps, RequestContext& context) {
  auto found = accessible_file(deps, context, context.query_value("key").value_or(""), true);
  if (auto* refused = std::get_if<Reply>(&found)) {
    return std::move(*refused);
  }
  const auto& key = std::get<StoredFile>(found).key;
  auto deleted = deps.storage.delete_stored_file(key);
  if (!deleted) {
    return storage_error(deps.log, "deleting " + key, deleted.error());
  }
  // The row goes first: a crash between the two leaves an unreferenced file, never a row
  // without its bytes.
  if (auto removed = deps.files.remove(key); !removed) {
    // Logged and not returned as an error: the row is already gone, so the key no longer leads to
    // the file.
    deps.log.error(removed.error().message);
  }
  return success({{"key", key}});
}

}  // namespace

// Accepts a non-negative whole number from the settings, 0 included, and falls back to the default
// for a missing, negative, fractional or non-numeric value.
std::uint64_t storage_limit_of(const Organisation& organisation) {
  const auto found = organisation.settings.find("storageLimitBytes");
  if (found != organisation.settings.end() && found->is_number_unsigned()) {
    return found->get<std::uint64_t>();
  }
  // JSON parsed from text holds 5 as unsigned, but a value set from a signed C++ integer is stored
  // as signed, so it needs this second test.
  if (found != organisation.settings.end() && found->is_number_integer() &&
      found->get<std::int64_t>() >= 0) {
    return static_cast<std::uint64_t>(found->get<std::int64_t>());
  }
  return kDefaultStorageLimitBytes;
}

// Upload can be checked at the route, since the request settles which project or organisation it
// is for. The other two are given only a key, and its owner is known once the row has been read,
// so accessible_file does their check.
std::vector<Route> file_routes(const FileRoutesDeps& deps) {
  return {
      Route{"POST", "/api/files/storage", Access::project_member, std::nullopt, true,
            BodyKind::multipart, [deps](RequestContext& context) { return upload(deps, context); }},
      Route{"GET", "/api/files/storage/{key}", Access::signed_in, std::nullopt, false,
            BodyKind::none, [deps](RequestContext& context) { return read(deps, context); }},
      Route{"DELETE", "/api/files/storage", Access::signed_in, std::nullopt, false, BodyKind::none,
            [deps](RequestContext& context) { return remove(deps, context); }},
  };
}

}  // namespace ostrel::service
