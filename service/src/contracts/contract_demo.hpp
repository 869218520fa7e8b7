#pragma once

// The demo project's contracts: a head contract with the client and a subcontract with each
// sample subcontractor, priced by schedules of values, with claims and variations on one of them.

#include "demo/demo_steps.hpp"

namespace ostrel::service {

// Needs the sample subcontractors and the commercial settings templates.
Result<void> seed_contracts(DemoContext& context);

}  // namespace ostrel::service
