#pragma once

// The demo workspace's commercial settings: the default lists as the organisation's templates
// and retention defaults, every one of them switched on in the demo project.

#include "demo/demo_steps.hpp"

namespace ostrel::service {

Result<void> seed_commercial_settings(DemoContext& context);

}  // namespace ostrel::service
