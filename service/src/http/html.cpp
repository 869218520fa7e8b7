/*
 * Builds complete HTML pages and redirects as replies. html_page passes only the title through
 * html_escape and inserts body_html as it is, so callers must escape the text they put into the
 * body beforehand.
 */
#include "http/html.hpp"

namespace ostrel::service {

std::string html_escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      // Input is read once and entities go only to the output, so their ampersands are not escaped
      // again. Text that was already escaped is: "&lt;" becomes "&amp;lt;".
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

Reply html_page(int status, std::string_view title, std::string_view body_html) {
  Reply reply;
  reply.status = status;
  reply.content_type = "text/html; charset=utf-8";
  reply.body =
      "<!doctype html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
      html_escape(title) +
      "</title>\n<style>\n"
      "body{font-family:system-ui,sans-serif;max-width:40rem;margin:3rem auto;padding:0 1rem;"
      "color:#1c1917;background:#fafaf9}\n"
      "label{display:block;margin-top:1rem;font-weight:600}\n"
      "input{display:block;width:100%;box-sizing:border-box;padding:.5rem;margin-top:.25rem;"
      "font:inherit}\n"
      "button{margin-top:1.5rem;padding:.5rem 1.25rem;font:inherit}\n"
      ".error{color:#b91c1c}\ntable{border-collapse:collapse;width:100%}\n"
      "td,th{text-align:left;padding:.35rem .5rem;border-bottom:1px solid #d6d3d1}\n"
      "pre{white-space:pre-wrap;background:#f5f5f4;padding:1rem}\n"
      "</style>\n</head>\n<body>\n" +
      std::string(body_html) + "\n</body>\n</html>\n";
  // The inline style element above needs 'unsafe-inline'. The form-action, frame-ancestors and
  // base-uri directives do not fall back to default-src, so each has to be named.
  reply.with_header("Content-Security-Policy",
                    "default-src 'none'; style-src 'unsafe-inline'; form-action 'self'; "
                    "frame-ancestors 'none'; base-uri 'none'");
  reply.with_header("X-Content-Type-Options", "nosniff");
  return reply;
}

Reply see_other(std::string_view location) {
  Reply reply;
  // 303 makes the browser follow with a GET even after a POST, so reloading the target does not
  // submit the form again.
  reply.status = 303;
  reply.content_type = "text/plain; charset=utf-8";
  reply.with_header("Location", std::string(location));
  return reply;
}

}  // namespace ostrel::service
