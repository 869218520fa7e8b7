#include "http/dispatcher.hpp"

#include <algorithm>
#include <exception>

#include "access/sessions.hpp"
#include "http/url.hpp"

namespace ostrel::service {

namespace {

std::string_view path_of(std::string_view target) { return target.substr(0, target.find('?')); }

bool declares_body(const httplib::Request& request) {
  return request.has_header("Transfer-Encoding") ||
         request.get_header_value<std::uint64_t>("Content-Length") > 0;
}

bool has_header_breaks(std::string_view value) {
  return value.find_first_of("\r\n", 0) != std::string_view::npos ||
         value.find('\0') != std::string_view::npos;
}

// The multipart body of an upload route, read as the handler asks for it.
class StreamedUpload final : public UploadSource {
 public:
  StreamedUpload(const httplib::Request& request, const httplib::ContentReader& reader,
                 BodyState& body)
      : request_(request), reader_(reader), body_(body) {}

  bool is_multipart() const override { return request_.is_multipart_form_data(); }

  bool read(const std::function<bool(const Part&)>& on_part,
            const std::function<bool(const char*, std::size_t)>& on_data) override {
    if (!is_multipart() || body_.started) {
      return false;
    }
    body_.started = true;
    const bool complete = reader_(
        [&](const httplib::MultipartFormData& part) {
          return on_part(Part{part.name, part.filename, part.content_type});
        },
        [&](const char* data, std::size_t length) { return on_data(data, length); });
    body_.consumed = complete;
    return complete;
  }

 private:
  const httplib::Request& request_;
  const httplib::ContentReader& reader_;
  BodyState& body_;
};

// The library answers Range requests by itself but takes the ranges as sent: a range past the
// end of the file produces a Content-Length it cannot fill and a cut-off response. So ranges are
// checked here against the length: clamped when they overlap it, a 416 when none does, and
// dropped for replies that are not files. The library keeps its own (non-const) Request, which
// it hands to handlers as const; the ranges it parsed are adjusted in place.
void fit_ranges(const httplib::Request& request, Reply& reply) {
  auto& ranges = const_cast<httplib::Ranges&>(request.ranges);
  if (ranges.empty()) {
    return;
  }
  if (!reply.file || reply.status != 200) {
    ranges.clear();
    return;
  }
  const auto size = static_cast<ssize_t>(reply.file->size());
  httplib::Ranges fitted;
  for (auto [first, last] : ranges) {
    if (first == -1) {  // the last `last` bytes
      first = std::max<ssize_t>(0, size - last);
      last = size - 1;
    } else if (last == -1 || last >= size) {
      last = size - 1;
    }
    if (first < size && first <= last) {
      fitted.emplace_back(first, last);
    }
  }
  ranges = std::move(fitted);
  if (ranges.empty()) {
    reply = failure(416, "Range not satisfiable");
    reply.with_header("Content-Range", "bytes */" + std::to_string(size));
  }
}

}  // namespace

void Dispatcher::handle(const httplib::Request& request, httplib::Response& response,
                        const httplib::ContentReader* reader) const {
  BodyState body;
  body.declared = declares_body(request);
  body.consumed = !body.declared;
  Reply reply = route(request, reader, body);
  // API replies hold one user's data (or a failure about it); no cache keeps them unless a
  // route says otherwise.
  if (request.path.rfind("/api/", 0) == 0 &&
      std::none_of(reply.headers.begin(), reply.headers.end(),
                   [](const auto& header) { return header.first == "Cache-Control"; })) {
    reply.with_header("Cache-Control", "no-store");
  }
  if (!body.consumed && !body.started && reader != nullptr) {
    drain(request, *reader, body);
  }
  if (!body.consumed) {
    reply.close_connection = true;
  }
  fit_ranges(request, reply);
  const std::string origin = request.get_header_value("Origin");
  if (!origin.empty()) {
    reply.with_header("Vary", "Origin");
    if (origins_.is_own(origin)) {
      reply.with_header("Access-Control-Allow-Origin", origin);
      reply.with_header("Access-Control-Allow-Credentials", "true");
    }
  }
  write_reply(std::move(reply), response);
}

Reply Dispatcher::route(const httplib::Request& request, const httplib::ContentReader* reader,
                        BodyState& body) const {
  const std::string_view raw_path = path_of(request.target);
  auto segments = decoded_path_segments(raw_path);
  if (!segments) {
    return failure(400, text::kInvalidPath);
  }
  const bool api = !segments->empty() && (*segments)[0] == "api";
  const std::string method = request.method == "HEAD" ? "GET" : request.method;
  if (api && method == "OPTIONS") {
    return preflight(request);
  }

  // Outside /api/ the table holds only the service's own pages, each at an exact path; every
  // other path belongs to the client build.
  auto lookup = routes_.find(method, *segments);
  if (!api && lookup.outcome == RouteTable::Outcome::not_found) {
    if (method == "GET" && site_) {
      return site_->serve(raw_path);
    }
    return failure(404, text::kNotFound);
  }
  if (lookup.outcome == RouteTable::Outcome::not_found) {
    return failure(404, text::kNotFound);
  }
  if (lookup.outcome == RouteTable::Outcome::method_not_allowed) {
    std::string allow;
    for (const std::string& allowed : lookup.allowed_methods) {
      allow += (allow.empty() ? "" : ", ") + allowed;
    }
    return failure(405, text::kMethodNotAllowed).with_header("Allow", allow);
  }
  const Route& route = *lookup.route;

  // A browser always names the page's origin on state-changing calls; one from another site is
  // refused before anything else looks at the request. Calls without an Origin (the desktop
  // host's own channel, tools) still need the session cookie below.
  const std::string origin = request.get_header_value("Origin");
  if (is_write_method(method) && request.has_header("Origin") && !origins_.is_own(origin)) {
    return failure(403, text::kForeignOrigin);
  }

  RequestContext context;
  context.method = method;
  context.params = std::move(lookup.params);
  for (const auto& [name, value] : request.params) {
    context.query.emplace(name, value);
  }
  context.header = [&request](std::string_view name) {
    return request.get_header_value(std::string(name));
  };
  context.remote_address = request.remote_addr;

  std::optional<std::string> token;
  for (std::size_t i = 0; i < request.get_header_value_count("Cookie") && !token; ++i) {
    token = session_token_from_cookies(request.get_header_value("Cookie", i));
  }
  auto refusal = authoriser_.authorise(route, context, token);
  if (!refusal) {
    log_.error("authorising " + method + " " + route.pattern + ": " + refusal.error().message);
    return failure(500, text::kInternalError);
  }
  if (*refusal) {
    return failure((*refusal)->status, (*refusal)->message);
  }

  switch (route.body) {
    case BodyKind::none:
      break;
    case BodyKind::json:
    case BodyKind::form: {
      Reply problem = read_small_body(request, reader, route.body, context, body);
      if (problem.status != 200) {
        return problem;
      }
      break;
    }
    case BodyKind::multipart: {
      if (reader == nullptr) {
        return failure(400, "Expected a multipart body");
      }
      if (request.get_header_value<std::uint64_t>("Content-Length") >
          limits_.upload_bytes + kMultipartOverhead) {
        return failure(413, "File too large");
      }
      StreamedUpload upload(request, *reader, body);
      context.upload = &upload;
      return run_handler(route, context);
    }
  }
  return run_handler(route, context);
}

Reply Dispatcher::read_small_body(const httplib::Request& request,
                                  const httplib::ContentReader* reader, BodyKind kind,
                                  RequestContext& context, BodyState& body) const {
  Reply ok;
  if (body.consumed || reader == nullptr) {
    return ok;  // no body: context.body stays null, context.form empty
  }
  const std::string_view invalid = kind == BodyKind::json ? text::kInvalidJson : text::kBadRequest;
  if (request.is_multipart_form_data()) {
    return failure(400, invalid);
  }
  if (request.get_header_value<std::uint64_t>("Content-Length") > limits_.json_bytes) {
    return failure(413, text::kBodyTooLarge);  // refused unread; handle() drains it
  }
  std::string text;
  std::uint64_t received = 0;
  body.started = true;
  const bool complete = (*reader)([&](const char* data, std::size_t length) {
    received += length;
    if (received > limits_.json_bytes) {
      text.clear();
      return received <= kDrainLimit;  // keep reading, to answer rather than reset
    }
    text.append(data, length);
    return true;
  });
  body.consumed = complete;
  if (received > limits_.json_bytes) {
    return failure(413, text::kBodyTooLarge);
  }
  if (!complete) {
    return failure(400, text::kBadRequest);
  }
  if (kind == BodyKind::form) {
    auto fields = parse_form_fields(text);
    if (!fields) {
      return failure(400, invalid);
    }
    context.form = std::move(*fields);
    return ok;
  }
  if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
    return ok;
  }
  context.body = nlohmann::json::parse(text, nullptr, false);
  if (context.body.is_discarded()) {
    context.body = nullptr;
    return failure(400, text::kInvalidJson);
  }
  return ok;
}

void Dispatcher::drain(const httplib::Request& request, const httplib::ContentReader& reader,
                       BodyState& body) const {
  const std::uint64_t declared = request.get_header_value<std::uint64_t>("Content-Length");
  if (declared > kDrainLimit) {
    return;  // not worth reading: the connection closes instead
  }
  std::uint64_t received = 0;
  auto discard = [&received](const char*, std::size_t length) {
    received += length;
    return received <= kDrainLimit;
  };
  body.started = true;
  if (request.is_multipart_form_data()) {
    body.consumed = reader([](const httplib::MultipartFormData&) { return true; }, discard);
  } else {
    body.consumed = reader(discard);
  }
}

Reply Dispatcher::run_handler(const Route& route, RequestContext& context) const {
  try {
    return route.handler(context);
  } catch (const std::exception& error) {
    log_.error(context.method + " " + route.pattern + " failed: " + error.what());
  } catch (...) {
    log_.error(context.method + " " + route.pattern + " failed with an unknown exception");
  }
  return failure(500, text::kInternalError);
}

Reply Dispatcher::preflight(const httplib::Request& request) const {
  const std::string origin = request.get_header_value("Origin");
  if (request.has_header("Origin") && !origins_.is_own(origin)) {
    return failure(403, text::kForeignOrigin);
  }
  Reply reply;
  reply.status = 204;
  reply.content_type.clear();
  reply.with_header("Allow", "GET, HEAD, POST, PUT, PATCH, DELETE, OPTIONS");
  if (!origin.empty()) {
    reply.with_header("Access-Control-Allow-Methods", "GET, HEAD, POST, PUT, PATCH, DELETE");
    reply.with_header("Access-Control-Allow-Headers", "Content-Type, Accept");
    reply.with_header("Access-Control-Max-Age", "600");
  }
  return reply;
}

void write_reply(Reply reply, httplib::Response& response) {
  response.status = reply.status;
  for (auto& [name, value] : reply.headers) {
    // Header values are built by the service, but a stray line break must never reach the wire.
    if (!has_header_breaks(name) && !has_header_breaks(value)) {
      response.set_header(name, value);
    }
  }
  if (reply.close_connection) {
    response.set_header("Connection", "close");
  }
  if (reply.status == 204 || reply.status == 304) {
    return;
  }
  if (reply.stream) {
    // Each piece goes out as its own chunk the moment it is written. The library leaves
    // text/event-stream uncompressed, so nothing holds pieces back to fill a buffer.
    response.set_chunked_content_provider(
        reply.content_type,
        [stream = std::move(reply.stream)](std::size_t, httplib::DataSink& sink) {
          stream([&sink](std::string_view piece) {
            return piece.empty() || sink.write(piece.data(), piece.size());
          });
          sink.done();
          return true;
        });
    return;
  }
  // Every body goes out through a content provider, which the library never compresses. Its
  // own compression would pick Brotli at the highest quality whenever a browser offers it:
  // hundreds of milliseconds of CPU for one script of the client build, and no gain at all on
  // the loopback connections this service is reached over.
  if (reply.file) {
    if (reply.status == 200) {
      response.status = -1;  // the library answers a Range request with 206 when left unset
    }
    std::shared_ptr<OpenFile> file = std::move(reply.file);
    const std::uint64_t size = file->size();
    response.set_content_provider(
        static_cast<std::size_t>(size), reply.content_type,
        [file](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
          char buffer[64 * 1024];
          const std::size_t want = length < sizeof buffer ? length : sizeof buffer;
          const long n = file->read_at(offset, buffer, want);
          if (n <= 0) {
            return false;
          }
          return sink.write(buffer, static_cast<std::size_t>(n));
        });
    return;
  }
  if (reply.body.empty()) {
    response.set_content(std::string(), reply.content_type);
    return;
  }
  auto body = std::make_shared<const std::string>(std::move(reply.body));
  response.set_content_provider(
      body->size(), reply.content_type,
      [body](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
        return sink.write(body->data() + offset, length);
      });
}

}  // namespace ostrel::service
