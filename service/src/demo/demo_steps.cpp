/*
 * Fills a demo workspace by running small functions that each write through `context.writer` and
 * leave ids and records in the shared DemoContext for later ones. The order matters: the
 * organisation id is needed for the team, the team and that id for the project, the project id and
 * the address suffix for the subcontractors, and the team and company leads for the distribution
 * group. Each function stops at its first failed write and returns that error. The sample data
 * sits in constant tables, and dates are computed from the set-up day.
 */
#include "demo/demo_steps.hpp"

#include <array>
#include <cstdio>
#include <ctime>

#include "access/permission_templates.hpp"
#include "commercial_settings/settings_demo.hpp"
#include "contracts/contract_demo.hpp"
#include "core/random_ids.hpp"
#include "program/demo_program.hpp"
#include "workflows/workflow_demo.hpp"

namespace ostrel::service {

namespace {

// Sample people have addresses at a reserved domain that can never receive mail.
constexpr std::string_view kSampleMailDomain = "harbour-demo.example";

struct SamplePerson {
  std::string_view first_name;
  std::string_view last_name;
  std::string_view job_title;
  bool runs_the_project;  // a project administrator, like the user
};

// The order is relied on: configure_team adds one user per row to `context.people`, and later
// steps pair `people[i]` with `kTeam[i]`. The Site Manager title is also matched as text when the
// distribution group is made, so rewording it here would silently leave that person out of the
// group.
constexpr std::array<SamplePerson, 4> kTeam = {{
    {"Olivia", "Chen", "Project Manager", true},
    {"Marcus", "Reid", "Site Manager", true},
    {"Priya", "Nair", "Contracts Administrator", false},
    {"Tom", "Walsh", "Site Engineer", false},
}};

struct SampleWorker {
  std::string_view first_name;
  std::string_view last_name;
  std::string_view job_title;
};

// The views point at string literals, so they stay valid for the whole run; the values are copied
// into std::string only when a NewOrganisation or NewUser is filled.
struct SampleCompany {
  std::string_view name;
  std::string_view discipline;
  std::string_view business_number;
  std::string_view phone;
  std::string_view description;
  SampleWorker lead;  // the company's contact on the project, its administrator
  SampleWorker crew;
};

// Each row yields one guest organisation and two users. The first word of each name becomes part
// of the company's mail domain, so two companies starting with the same word would share it.
constexpr std::array<SampleCompany, 5> kSubcontractors = {{
    {"Coastline Concrete Pty Ltd",
     "Concrete",
     "41 602 118 953",
     "02 9555 0141",
     "Formwork, reinforcement and structural concrete for residential and commercial builds.",
     {"Dan", "Morrison", "Managing Director"},
     {"Chloe", "Baxter", "Concrete Supervisor"}},
    {"Bright Spark Electrical",
     "Electrical",
     "72 118 430 276",
     "02 9555 0172",
     "Electrical, lighting and communications installations.",
     {"Aisha", "Patel", "Director"},
     {"Josh", "Nguyen", "Leading Hand Electrician"}},
    {"Harbourside Plumbing Services",
     "Hydraulic",
     "19 347 902 615",
     "02 9555 0119",
     "Hydraulic services: plumbing, drainage, gas and fire services.",
     {"Liam", "O'Connor", "Director"},
     {"Mia", "Russo", "Hydraulic Coordinator"}},
    {"Summit Scaffolding",
     "Scaffolding",
     "63 905 287 140",
     "02 9555 0163",
     "Scaffolding hire, erection and edge protection.",
     {"Grace", "Kim", "Operations Manager"},
     {"Ryan", "Costa", "Scaffolding Supervisor"}},
    {"Apex Steel Fabrication",
     "Structural Steel",
     "88 214 670 392",
     "02 9555 0188",
     "Structural steel fabrication and erection.",
     {"Ben", "Harris", "Director"},
     {"Sophie", "Turner", "Project Engineer"}},
}};

// Changes only the ASCII letters A to Z and ignores the locale, so every other byte, including
// those of accented UTF-8 letters, passes through as it is.
std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return out;
}

// Must run before the other steps, because it sets `context.organisation_id`. The user becomes an
// administrator of the new organisation before it is offered as their active one.
Result<void> create_organisation(DemoContext& context) {
  NewOrganisation organisation;
  organisation.name = "Harbour Demo Constructions";
  organisation.account_type = AccountType::host;
  organisation.description =
      "A sample builder for trying Ostrel: residential and mixed-use projects around Sydney "
      "Harbour.";
  organisation.business_number = "53 004 085 616";
  organisation.address.city = "Sydney";
  organisation.address.state = "NSW";
  organisation.address.country = "Australia";
  auto created = context.writer.create_organisation(organisation);
  if (!created) {
    return created.error();
  }
  context.organisation_id = created->id;
  if (auto member = context.writer.put_organisation_member_as(created->id, context.user.id,
                                                              TemplateKind::administrator);
      !member) {
    return member;
  }
  return context.writer.activate_organisation_if_none(context.user.id, created->id);
}

// The letters and digits of a name, lower-cased, for a sample address.
std::string address_part(std::string_view text) {
  std::string out;
  for (const char c : lower(text)) {
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      out.push_back(c);
    }
  }
  return out;
}

// Needs the organisation id, and leaves both the suffix and the team in the context. Everyone
// joins the organisation as a plain member here; who administers the project is decided later, in
// create_project.
Result<void> configure_team(DemoContext& context) {
  // One suffix per set-up, so that a second demo of the same user makes its own people.
  context.sample_suffix = lower(random_id(8));
  for (const SamplePerson& sample : kTeam) {
    auto created =
        create_sample_person(context, sample.first_name, sample.last_name, sample.job_title,
                             context.organisation_id, context.sample_suffix);
    if (!created) {
      return created.error();
    }
    if (auto member = context.writer.put_organisation_member_as(context.organisation_id,
                                                                created->id, TemplateKind::member);
        !member) {
      return member;
    }
    // The user is moved away only after its id has been used for the membership. Pushing in table
    // order, with no row skipped, is what keeps `people` in step with `kTeam`.
    context.people.push_back(std::move(*created));
  }
  return {};
}

// Needs the organisation and the team. It sets `context.project_id`, without which no company,
// project member or distribution group can be attached.
Result<void> create_project(DemoContext& context) {
  // Starting 90 days before the set-up day and ending 455 days after it makes a project of 545
  // days that is already under way whenever the demo is created.
  const nlohmann::json fields = {
      {"projectCode", "HFA-001"},
      {"projectValue", 48500000},
      {"projectCurrency", "AUD"},
      {"description",
       "Eight-storey residential building of 64 apartments over two basement levels, with "
       "ground-floor retail and a public foreshore walk."},
      {"projectStartDate", shifted_date(context.today, -90)},
      {"projectEndDate", shifted_date(context.today, 455)},
      {"address",
       {{"street", "12 Wharf Road"},
        {"city", "Pyrmont"},
        {"state", "NSW"},
        {"postcode", "2009"},
        {"country", "Australia"}}},
  };
  auto project = context.writer.create_project(context.organisation_id,
                                               "Harbour Foreshore Apartments", fields);
  if (!project) {
    return project.error();
  }
  context.project_id = project->id;
  if (auto member = context.writer.put_project_member_as(project->id, context.user.id,
                                                         TemplateKind::administrator);
      !member) {
    return member;
  }
  // Both bounds are checked because the index reads two containers; the loop ends with the shorter
  // one.
  for (std::size_t i = 0; i < context.people.size() && i < kTeam.size(); ++i) {
    // The flag gives the first two people of the table the administrator template on the project
    // and the other two the member template.
    const TemplateKind kind =
        kTeam[i].runs_the_project ? TemplateKind::administrator : TemplateKind::member;
    if (auto member = context.writer.put_project_member_as(project->id, context.people[i].id, kind);
        !member) {
      return member;
    }
  }
  return {};
}

// Each subcontractor is a guest organisation on the project, its lead its administrator and
// both of its people on the project as project members.
Result<void> invite_subcontractors(DemoContext& context) {
  // For each company the order is fixed by the ids: the organisation first, then each worker as a
  // user, then that user's memberships in the company and on the project, and last the company
  // they stand for on the project.
  for (const SampleCompany& company : kSubcontractors) {
    NewOrganisation organisation;
    organisation.name = std::string(company.name);
    organisation.description = std::string(company.description);
    organisation.discipline = std::string(company.discipline);
    organisation.business_number = std::string(company.business_number);
    organisation.phone = std::string(company.phone);
    // Uses the text before the first space, so "Coastline Concrete Pty Ltd" gives the subdomain
    // "coastline". For a name without a space, find returns npos and substr keeps the whole name.
    organisation.email = "info@" + address_part(company.name.substr(0, company.name.find(' '))) +
                         "." + std::string(kSampleMailDomain);
    auto created = add_sample_company(context, std::move(organisation));
    if (!created) {
      return created.error();
    }
    // Iterates over pointers into the table row, not copies, so that the lead can be recognised
    // below by comparing addresses.
    for (const SampleWorker* worker : {&company.lead, &company.crew}) {
      auto person = create_sample_person(context, worker->first_name, worker->last_name,
                                         worker->job_title, created->id, context.sample_suffix);
      if (!person) {
        return person.error();
      }
      // The lead administers only their own company; on the project both workers get the member
      // template.
      const TemplateKind kind =
          worker == &company.lead ? TemplateKind::administrator : TemplateKind::member;
      if (auto member = context.writer.put_organisation_member_as(created->id, person->id, kind);
          !member) {
        return member;
      }
      if (auto member = context.writer.put_project_member_as(context.project_id, person->id,
                                                             TemplateKind::member);
          !member) {
        return member;
      }
      // They are on the project for their company, so contracts treat them as its partners.
      if (auto named = context.writer.set_project_member_organisation(context.project_id,
                                                                      person->id, created->id);
          !named) {
        return named;
      }
      // Done last for the worker, since `person` is emptied by the move and its id is needed by
      // all the writes above.
      if (worker == &company.lead) {
        context.company_contacts.push_back(std::move(*person));
      }
    }
    // Moved only after both workers have used the new organisation's id.
    context.directory_companies.push_back(std::move(*created));
  }
  return {};
}

// The site manager and every subcontractor's lead, the people coordination mail goes to.
Result<void> create_distribution_group(DemoContext& context) {
  // Relies on `people` from configure_team and `company_contacts` from invite_subcontractors. With
  // the present tables the group gets six members: one site manager and five leads.
  DistributionGroup group;
  group.project_id = context.project_id;
  group.name = "Site Coordination";
  group.description =
      "The site manager and each subcontractor's lead, for programme and access "
      "notices.";
  group.created_by = context.user.id;
  for (std::size_t i = 0; i < context.people.size() && i < kTeam.size(); ++i) {
    if (kTeam[i].job_title == "Site Manager") {
      group.member_user_ids.push_back(context.people[i].id);
    }
  }
  for (const User& contact : context.company_contacts) {
    group.member_user_ids.push_back(contact.id);
  }
  // Only success or failure matters here; the created group is not kept in the context.
  auto created = context.writer.create_distribution_group(group);
  if (!created) {
    return created.error();
  }
  return {};
}

}  // namespace

// The address joins first name, last name and suffix with dots. Letters and digits alone survive
// in the names, so Liam O'Connor becomes "liam.oconnor" before the suffix. Two people with the
// same name in one set-up would therefore get the same address.
Result<User> create_sample_person(DemoContext& context, std::string_view first_name,
                                  std::string_view last_name, std::string_view job_title,
                                  const std::string& organisation_id, const std::string& suffix) {
  NewUser person;
  person.email = address_part(first_name) + "." + address_part(last_name) + "." + suffix + "@" +
                 std::string(kSampleMailDomain);
  person.first_name = std::string(first_name);
  person.last_name = std::string(last_name);
  person.job_title = std::string(job_title);
  person.organisation_id = organisation_id;
  return context.writer.create_user(person);
}

// Overwrites the account type, city, state and country whatever the caller put there, and keeps
// the other fields. `context.project_id` must already be set, because the new organisation is
// linked to the project straight after it is created.
Result<Organisation> add_sample_company(DemoContext& context, NewOrganisation organisation) {
  organisation.account_type = AccountType::guest;
  organisation.address.city = "Sydney";
  organisation.address.state = "NSW";
  organisation.address.country = "Australia";
  auto created = context.writer.create_organisation(organisation);
  if (!created) {
    return created.error();
  }
  if (auto brought = context.writer.add_project_organisation(context.project_id, created->id);
      !brought) {
    return brought.error();
  }
  return created;
}

// Adds the days to the day of the month and lets timegm normalise the result across months and
// years. From 10 January, -90 gives day -80, which comes out as 12 October of the year before.
// Text that does not yield three numbers is returned unchanged.
std::string shifted_date(const std::string& today, int days) {
  std::tm parts{};
  if (std::sscanf(today.c_str(), "%4d-%2d-%2d", &parts.tm_year, &parts.tm_mon, &parts.tm_mday) !=
      3) {
    return today;
  }
  // std::tm counts years from 1900 and months from 0, so both are shifted here and shifted back
  // when the text is printed.
  parts.tm_year -= 1900;
  parts.tm_mon -= 1;
  parts.tm_mday += days;
  parts.tm_hour = 12;  // midday: no daylight-saving change can move it to another day
  // timegm and gmtime_r both work in UTC, so the server's time zone has no influence on the date.
  const std::time_t moved = timegm(&parts);
  std::tm result{};
  gmtime_r(&moved, &result);
  // Large enough for any values: three ints of at most 11 characters, two dashes and the
  // terminator take 36 bytes.
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", result.tm_year + 1900, result.tm_mon + 1,
                result.tm_mday);
  return text;
}

// The table has to keep `kDemoStepCount` entries, in an order where each function finds its
// context fields filled. The distribution group shares a step with the subcontractors and stands
// after them because it reads their leads. Steps with an empty list still contribute their title.
std::vector<DemoStep> demo_steps() {
  return {
      {"Creating your organisation", {create_organisation}},
      {"Configuring your team", {configure_team}},
      {"Setting up project tools", {}},
      {"Creating your project", {create_project}},
      {"Inviting subcontractors", {invite_subcontractors, create_distribution_group}},
      {"Building document register", {}},
      {"Generating correspondence", {}},
      {"Setting up contracts", {seed_commercial_settings, seed_contracts}},
      {"Processing progress claims", {}},
      {"Configuring approval workflows", {seed_demo_workflows}},
      {"Preparing project budget", {}},
      {"Setting up project modules", {seed_demo_program}},
      {"Building reports", {}},
      {"Finalising your workspace", {}},
  };
}

}  // namespace ostrel::service
