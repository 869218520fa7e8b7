#pragma once

// The one path every request takes: decode the path, find the route, check the Origin, let the
// authoriser decide, read and parse the body within its limit, run the handler, and turn what
// it returns (or throws) into the response. Paths outside /api/ go to the client build, except
// the few exact paths of the service's own pages that the route table holds.

#include <httplib.h>

#include <cstdint>

#include "access/authoriser.hpp"
#include "core/log.hpp"
#include "http/origin_policy.hpp"
#include "http/route_table.hpp"
#include "http/static_site.hpp"

namespace ostrel::service {

struct BodyLimits {
  std::size_t json_bytes = 1024 * 1024;
  std::uint64_t upload_bytes = 512ull * 1024 * 1024;
};

// Multipart framing allowed on top of an upload's file bytes.
inline constexpr std::uint64_t kMultipartOverhead = 64 * 1024;

// A refused request's unread body is read and dropped up to this size, so that the client, still
// sending, gets the answer instead of a reset connection. Beyond it the connection is closed.
inline constexpr std::uint64_t kDrainLimit = 16 * 1024 * 1024;

// What has happened to a request's body so far.
struct BodyState {
  bool declared = false;  // Content-Length > 0 or Transfer-Encoding
  bool started = false;   // some of it has been read
  bool consumed = false;  // all of it has been read
};

class Dispatcher {
 public:
  Dispatcher(const RouteTable& routes, const Authoriser& authoriser, const OriginPolicy& origins,
             const std::optional<StaticSite>& site, BodyLimits limits, Log& log)
      : routes_(routes),
        authoriser_(authoriser),
        origins_(origins),
        site_(site),
        limits_(limits),
        log_(log) {}

  // `reader` is given for methods that may carry a body (POST, PUT, PATCH, DELETE).
  void handle(const httplib::Request& request, httplib::Response& response,
              const httplib::ContentReader* reader) const;

 private:
  Reply route(const httplib::Request& request, const httplib::ContentReader* reader,
              BodyState& body) const;
  Reply preflight(const httplib::Request& request) const;
  // A JSON or form body, read whole within the size limit and parsed into the context.
  Reply read_small_body(const httplib::Request& request, const httplib::ContentReader* reader,
                        BodyKind kind, RequestContext& context, BodyState& body) const;
  void drain(const httplib::Request& request, const httplib::ContentReader& reader,
             BodyState& body) const;
  Reply run_handler(const Route& route, RequestContext& context) const;

  const RouteTable& routes_;
  const Authoriser& authoriser_;
  const OriginPolicy& origins_;
  const std::optional<StaticSite>& site_;
  BodyLimits limits_;
  Log& log_;
};

// Writes a Reply into the library's response object.
void write_reply(Reply reply, httplib::Response& response);

}  // namespace ostrel::service
