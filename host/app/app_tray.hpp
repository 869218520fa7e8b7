#pragma once

// The application's tray icon and menu, wired to the `main` window and the exit path.

#include <memory>

#include <ostrel/result.hpp>

#include "tray.hpp"

namespace ostrel::host {

class Application;

// Needs the application built up to its windows; the icon lives as long as the returned tray.
Result<std::unique_ptr<platform::Tray>> make_application_tray(Application& app);

}  // namespace ostrel::host
