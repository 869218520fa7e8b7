#pragma once

// What development builds take from the environment so the desktop tests and `make run` can
// point the host at a local service. Release builds read none of it and use the compiled values.

#include <string>

namespace ostrel::host {

// OSTREL_SERVICE_ORIGIN when set (development builds), else the compiled-in origin.
std::string service_origin_for_this_run();

// PEM text of the local service's own certificate, which development builds trust in addition
// to the system's CAs: the file named by OSTREL_SERVICE_CA, else
// `${XDG_DATA_HOME:-~/.local/share}/ostrel-service/tls/cert.pem` when it exists. Empty in release
// builds and when there is none.
std::string development_service_certificate();

}  // namespace ostrel::host
