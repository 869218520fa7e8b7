#pragma once

// The demo set-up as a table of fourteen steps. Each step names what it is doing and lists the
// work done for it; a module that has sample records to add puts its function into the list
// of the step it belongs to. Every function writes through the DemoWriter, inside the one
// transaction that the whole set-up runs in.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ostrel/result.hpp"
#include "storage/demo_writer.hpp"

namespace ostrel::service {

// What the steps have made so far, for the steps after them.
struct DemoContext {
  DemoWriter& writer;
  const User& user;
  std::string today;  // YYYY-MM-DD, the day the set-up runs
  std::string organisation_id;
  std::string project_id;
  std::string sample_suffix;                      // in every sample address of this set-up
  std::vector<User> people;                       // the sample team
  std::vector<Organisation> directory_companies;  // the sample subcontractors
  std::vector<User> company_contacts;             // each subcontractor's lead, in that order
};

using DemoWork = std::function<Result<void>(DemoContext&)>;

struct DemoStep {
  std::string_view title;
  std::vector<DemoWork> work;  // empty: the modules of this step add their samples later
};

inline constexpr std::size_t kDemoStepCount = 14;

// A sample person of the organisation: no password, so never signed in (an invited person
// who has not signed up yet). `suffix` keeps a second demo of the same user apart.
Result<User> create_sample_person(DemoContext& context, std::string_view first_name,
                                  std::string_view last_name, std::string_view job_title,
                                  const std::string& organisation_id, const std::string& suffix);

// `organisation` as a guest organisation at the sample address, brought onto the project: how
// every company the project works with, subcontractor or client, joins it.
Result<Organisation> add_sample_company(DemoContext& context, NewOrganisation organisation);

// `today` moved by whole days, as YYYY-MM-DD; the sample dates are all relative to the set-up day.
std::string shifted_date(const std::string& today, int days);

std::vector<DemoStep> demo_steps();

}  // namespace ostrel::service
