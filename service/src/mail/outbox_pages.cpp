/*
 * Serves the stored mail as HTML pages, one listing the entries and one showing a single entry.
 * Both read from storage on each request and send their replies through private_page, including
 * the error and not-found ones, so browsers are told not to keep mail that may hold codes. Stored
 * text goes through html_escape before it is put into a page body.
 */
#include "mail/outbox_pages.hpp"

#include "core/log.hpp"
#include "http/html.hpp"
#include "http/url.hpp"
#include "storage/storage.hpp"

namespace ostrel::service {

namespace {

Reply private_page(Reply reply) {
  reply.with_header("Cache-Control", "no-store");
  return reply;
}

// The storage error goes to the log only; the reader gets a fixed text with status 500.
Reply failed(const OutboxPagesDeps& deps, const Error& error) {
  deps.log.error("outbox page: " + error.message);
  return private_page(
      html_page(500, "Outbox", "<h1>Outbox</h1>\n<p>The outbox could not be read.</p>"));
}

Reply list(const OutboxPagesDeps& deps) {
  auto entries = deps.storage.list_outbox();
  if (!entries) {
    return failed(deps, entries.error());
  }
  std::string body = "<h1>Outbox</h1>\n";
  if (entries->empty()) {
    body += "<p>No mail has been sent yet.</p>";
    return private_page(html_page(200, "Outbox", body));
  }
  body += "<table>\n<thead><tr><th>Date</th><th>To</th><th>Subject</th></tr></thead>\n<tbody>\n";
  for (const OutboxEntry& entry : *entries) {
    // The id is percent-encoded for the URL path first and then escaped for the HTML attribute
    // around it. The route hands the id back as the {id} parameter.
    body += "<tr><td>" + html_escape(entry.created_at) + "</td><td>" +
            html_escape(entry.recipients) + "</td><td><a href=\"/outbox/" +
            html_escape(percent_encode(entry.id)) + "\">" + html_escape(entry.subject) +
            "</a></td></tr>\n";
  }
  body += "</tbody>\n</table>";
  return private_page(html_page(200, "Outbox", body));
}

// The lookup has three outcomes: an error gives 500, a successful lookup without an entry gives
// 404, and an entry gives the page. This is why the result is dereferenced twice below.
Reply message(const OutboxPagesDeps& deps, const std::string& id) {
  auto entry = deps.storage.find_outbox_entry(id);
  if (!entry) {
    return failed(deps, entry.error());
  }
  if (!*entry) {
    return private_page(html_page(404, "Not found", "<h1>Not found</h1>"));
  }
  const OutboxEntry& mail = **entry;
  const std::string body = "<p><a href=\"/outbox\">Outbox</a></p>\n<h1>" +
                           html_escape(mail.subject) + "</h1>\n<table>\n<tr><th>From</th><td>" +
                           html_escape(mail.sender) + "</td></tr>\n<tr><th>To</th><td>" +
                           html_escape(mail.recipients) + "</td></tr>\n<tr><th>Date</th><td>" +
                           html_escape(mail.created_at) + "</td></tr>\n</table>\n<pre>" +
                           html_escape(mail.text) + "</pre>";
  return private_page(html_page(200, mail.subject, body));
}

}  // namespace

// The handlers copy deps, but its members are references, so the storage and the log must outlive
// the returned routes.
std::vector<Route> outbox_pages(const OutboxPagesDeps& deps) {
  return {
      Route{"GET", "/outbox", Access::anyone, std::nullopt, false, BodyKind::none,
            [deps](RequestContext&) { return list(deps); }},
      Route{"GET", "/outbox/{id}", Access::anyone, std::nullopt, false, BodyKind::none,
            [deps](RequestContext& context) { return message(deps, context.params.at("id")); }},
  };
}

}  // namespace ostrel::service
