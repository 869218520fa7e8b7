#pragma once

// The demo workspace's approval workflows: the organisation's progress claim and variation
// templates, switched on in the demo project, and the project's own contract execution template
// with the demo user approving both of its steps.

#include "demo/demo_steps.hpp"

namespace ostrel::service {

Result<void> seed_demo_workflows(DemoContext& context);

}  // namespace ostrel::service
