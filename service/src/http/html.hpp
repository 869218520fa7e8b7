#pragma once

// The few HTML pages the service renders itself (the local identity page, the outbox): text
// escaped for HTML, and one page shell with a strict content policy.

#include <string>
#include <string_view>

#include "http/envelope.hpp"

namespace ostrel::service {

// Escapes & < > " ' so that the text can stand in element content and quoted attributes.
std::string html_escape(std::string_view text);

// A complete page: `title` is escaped here, `body_html` must already be safe HTML. No script
// runs on it, forms post only to the service, and no other site may frame it.
Reply html_page(int status, std::string_view title, std::string_view body_html);

// A 303 to a path of this origin.
Reply see_other(std::string_view location);

}  // namespace ostrel::service
