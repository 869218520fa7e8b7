#pragma once

// The `updater` host service: `check`, `download`, `install` and `download_and_install`.
//
// A check asks the configured endpoints for the manifest and, when it offers a higher version
// than the running one, remembers the release under a resource id the page passes back. Downloads
// report `Started`, `Progress` and `Finished` over the page's channel, keep the whole package in
// memory, and verify its minisign signature against the built-in public key before anything is
// unpacked; installing swaps the folder of the running executable for the package's folder. The
// work runs on the service's own thread, one job at a time, never on the main thread.

#include <memory>

#include <ostrel/host/registry.hpp>

namespace ostrel::host {

class Application;

std::unique_ptr<HostService> make_updater_service(Application& app);

}  // namespace ostrel::host
