#include "demo/demo_steps.hpp"

#include <array>
#include <cstdio>
#include <ctime>

#include "access/permission_templates.hpp"
#include "core/random_ids.hpp"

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

constexpr std::array<SamplePerson, 4> kTeam = {{
    {"Olivia", "Chen", "Project Manager", true},
    {"Marcus", "Reid", "Site Manager", true},
    {"Priya", "Nair", "Contracts Administrator", false},
    {"Tom", "Walsh", "Site Engineer", false},
}};

struct SampleCompany {
  std::string_view name;
  std::string_view discipline;
  std::string_view business_number;
  std::string_view contact;
  std::string_view phone;
};

constexpr std::array<SampleCompany, 5> kSubcontractors = {{
    {"Coastline Concrete Pty Ltd", "Concrete", "41 602 118 953", "Dan Morrison", "02 9555 0141"},
    {"Bright Spark Electrical", "Electrical", "72 118 430 276", "Aisha Patel", "02 9555 0172"},
    {"Harbourside Plumbing Services", "Hydraulic", "19 347 902 615", "Liam O'Connor",
     "02 9555 0119"},
    {"Summit Scaffolding", "Scaffolding", "63 905 287 140", "Grace Kim", "02 9555 0163"},
    {"Apex Steel Fabrication", "Structural Steel", "88 214 670 392", "Ben Harris", "02 9555 0188"},
}};

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return out;
}

// `today` moved by whole days, as YYYY-MM-DD.
std::string shifted_date(const std::string& today, int days) {
  std::tm parts{};
  if (std::sscanf(today.c_str(), "%4d-%2d-%2d", &parts.tm_year, &parts.tm_mon, &parts.tm_mday) !=
      3) {
    return today;
  }
  parts.tm_year -= 1900;
  parts.tm_mon -= 1;
  parts.tm_mday += days;
  parts.tm_hour = 12;  // midday: no daylight-saving change can move it to another day
  const std::time_t moved = timegm(&parts);
  std::tm result{};
  gmtime_r(&moved, &result);
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", result.tm_year + 1900, result.tm_mon + 1,
                result.tm_mday);
  return text;
}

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

Result<void> configure_team(DemoContext& context) {
  // One suffix per set-up, so that a second demo of the same user makes its own people.
  const std::string suffix = lower(random_id(8));
  for (const SamplePerson& sample : kTeam) {
    NewUser person;
    person.email = lower(sample.first_name) + "." + lower(sample.last_name) + "." + suffix + "@" +
                   std::string(kSampleMailDomain);
    person.first_name = std::string(sample.first_name);
    person.last_name = std::string(sample.last_name);
    person.job_title = std::string(sample.job_title);
    person.organisation_id = context.organisation_id;
    // No password: sample people never sign in.
    auto created = context.writer.create_user(person);
    if (!created) {
      return created.error();
    }
    if (auto member = context.writer.put_organisation_member_as(context.organisation_id,
                                                                created->id, TemplateKind::member);
        !member) {
      return member;
    }
    context.people.push_back(std::move(*created));
  }
  return {};
}

Result<void> create_project(DemoContext& context) {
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
  for (std::size_t i = 0; i < context.people.size() && i < kTeam.size(); ++i) {
    const TemplateKind kind =
        kTeam[i].runs_the_project ? TemplateKind::administrator : TemplateKind::member;
    if (auto member = context.writer.put_project_member_as(project->id, context.people[i].id, kind);
        !member) {
      return member;
    }
  }
  return {};
}

Result<void> invite_subcontractors(DemoContext& context) {
  for (const SampleCompany& company : kSubcontractors) {
    NewRecord record;
    record.kind = "directory_organisation";
    record.organisation_id = context.organisation_id;
    record.project_id = context.project_id;
    record.body = {
        {"name", company.name},
        {"discipline", company.discipline},
        {"businessNumber", company.business_number},
        {"contactName", company.contact},
        {"phone", company.phone},
        {"email", "info@" + lower(std::string(company.name.substr(0, company.name.find(' ')))) +
                      "." + std::string(kSampleMailDomain)},
        {"address", {{"city", "Sydney"}, {"state", "NSW"}, {"country", "Australia"}}}};
    auto created = context.writer.create_record(record);
    if (!created) {
      return created.error();
    }
    context.directory_companies.push_back(std::move(*created));
  }
  return {};
}

}  // namespace

std::vector<DemoStep> demo_steps() {
  return {
      {"Creating your organisation", {create_organisation}},
      {"Configuring your team", {configure_team}},
      {"Setting up project tools", {}},
      {"Creating your project", {create_project}},
      {"Inviting subcontractors", {invite_subcontractors}},
      {"Building document register", {}},
      {"Generating correspondence", {}},
      {"Setting up contracts", {}},
      {"Processing progress claims", {}},
      {"Configuring approval workflows", {}},
      {"Preparing project budget", {}},
      {"Setting up project modules", {}},
      {"Building reports", {}},
      {"Finalising your workspace", {}},
  };
}

}  // namespace ostrel::service
