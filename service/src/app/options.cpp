/*
 * Turns the argument list into a CommandLine, starting from the defaults in ServiceOptions and
 * letting each option overwrite its field, so the last of a repeated option wins.
 * parse_command_line walks the list once and returns at the first error. Its value lambda fetches
 * an option's text, which parse_number or parse_listen then checks where a plain string will not
 * do. Whether a data directory was given can only be known after the walk, so that is tested last.
 */
#include "app/options.hpp"

#include <charconv>

namespace ostrel::service {

namespace {

// Accepts the text only if all of it is one number. For "64k" from_chars stops at the k, so end
// falls short and the result is false, though value already holds 64; use value only on true.
// Empty text, a leading plus sign and a number too large for the type fail too.
template <class Number>
bool parse_number(std::string_view text, Number& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

// "127.0.0.1:8443" or "localhost:8443". The certificate names only these two, and a stand-in
// service with printed demo credentials has no business listening beyond this machine.
Result<void> parse_listen(std::string_view value, ServiceOptions& options) {
  // The last colon splits the value, so "[::1]:8443" gives the host "[::1]", which the host test
  // below turns down.
  const auto colon = value.rfind(':');
  if (colon == std::string_view::npos) {
    return make_error("--listen takes HOST:PORT, for example 127.0.0.1:8443");
  }
  const std::string_view host = value.substr(0, colon);
  int port = -1;
  // A signed int lets "-5" parse, hence the test below zero. Port 0 passes and asks for any free
  // port.
  if (!parse_number(value.substr(colon + 1), port) || port < 0 || port > 65535) {
    return make_error("--listen has an invalid port: " + std::string(value));
  }
  if (host != "127.0.0.1" && host != "localhost") {
    return make_error("--listen must be on 127.0.0.1 or localhost, not " + std::string(host));
  }
  // Both accepted spellings become the numeric address, so listening does not depend on how
  // localhost resolves.
  options.host = "127.0.0.1";
  options.port = port;
  return {};
}

}  // namespace

// The path is fixed when the program is built; --client-dir replaces it at run time.
std::filesystem::path default_client_dir() { return OSTREL_DEFAULT_CLIENT_DIR; }

std::string usage_text() {
  return "Usage: ostrel-service --data-dir DIR [--listen 127.0.0.1:PORT] [--seed-demo]\n"
         "                      [--client-dir DIR] [--max-upload-bytes N] [--threads N]\n"
         "                      [--outbox-page] [--no-local-identity]\n"
         "\n"
         "  --data-dir DIR          database, stored files, outbox and TLS certificate\n"
         "  --listen HOST:PORT      loopback address to serve HTTPS on (default 127.0.0.1:8443;\n"
         "                          port 0 picks a free port)\n"
         "  --seed-demo             create the demo account on first start\n"
         "  --outbox-page           show sent mail (codes, reset links) at /outbox\n"
         "  --no-local-identity     switch off the stand-in Google, Microsoft and Apple sign-in\n"
         "                          pages at /auth/{provider}\n"
         "  --client-dir DIR        browser build of the web client to serve at /\n"
         "  --max-upload-bytes N    largest accepted upload (default 536870912)\n"
         "  --threads N             request threads, one per open connection (default 64)\n";
}

Result<CommandLine> parse_command_line(const std::vector<std::string>& arguments) {
  CommandLine command;
  command.options.client_dir = default_client_dir();
  bool has_data_dir = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string name = arguments[i];
    std::optional<std::string> inline_value;
    // Splits at the first equals sign, so "--data-dir=/a=b" gives the name --data-dir and the
    // value "/a=b".
    if (const auto equals = name.find('=');
        name.rfind("--", 0) == 0 && equals != std::string::npos) {
      inline_value = name.substr(equals + 1);
      name = name.substr(0, equals);
    }
    // Moves i past the argument it takes, so that the loop does not read the value as an option.
    // Call it once at most for an option, and only for one that takes a value.
    auto value = [&]() -> Result<std::string> {
      if (inline_value) {
        return *inline_value;
      }
      if (i + 1 >= arguments.size()) {
        return make_error(name + " needs a value");
      }
      return arguments[++i];
    };
    if (name == "--help" || name == "-h") {
      // The walk goes on after help, so a bad option later in the list still gives an error.
      command.help = true;
    } else if (name == "--seed-demo") {
      command.options.seed_demo = true;
    } else if (name == "--outbox-page") {
      command.options.outbox_page = true;
    } else if (name == "--no-local-identity") {
      command.options.local_identity = false;
    } else if (name == "--data-dir") {
      auto text = value();
      // Catches a missing value as well as an empty one, as from "--data-dir=".
      if (!text || text->empty()) {
        return make_error("--data-dir needs a directory");
      }
      command.options.data_dir = *text;
      has_data_dir = true;
    } else if (name == "--listen") {
      auto text = value();
      if (!text) {
        return text.error();
      }
      if (auto parsed = parse_listen(*text, command.options); !parsed) {
        return parsed.error();
      }
    } else if (name == "--client-dir") {
      auto text = value();
      if (!text) {
        return text.error();
      }
      command.options.client_dir = *text;
    } else if (name == "--max-upload-bytes") {
      auto text = value();
      if (!text || !parse_number(*text, command.options.limits.upload_bytes) ||
          command.options.limits.upload_bytes == 0) {
        return make_error("--max-upload-bytes needs a positive number");
      }
    } else if (name == "--threads") {
      auto text = value();
      // Both ends are allowed: 2 and 1024 pass, 1 and 1025 are refused.
      if (!text || !parse_number(*text, command.options.worker_threads) ||
          command.options.worker_threads < 2 || command.options.worker_threads > 1024) {
        return make_error("--threads needs a number from 2 to 1024");
      }
    } else {
      return make_error("unknown option " + arguments[i]);
    }
  }
  if (!has_data_dir && !command.help) {
    return make_error("--data-dir is required");
  }
  return command;
}

}  // namespace ostrel::service
