// The demo project's program: its size and outline, every link type with lags and leads, its
// two calendars with holidays and the Christmas shutdown, and dates that follow the links.

#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "program/australian_holidays.hpp"
#include "program/civil_dates.hpp"
#include "support/api_client.hpp"
#include "support/temp_dir.hpp"

namespace ostrel::service::testing {
namespace {

// Checks the holiday rules on their own first, then seeds the demo project over the API and walks
// through the program it returns. The second test reads the program once and builds lookup tables
// from it, calendars by id and tasks by id, which the later loops use to resolve references.
// Bounds are used instead of exact counts where the demo data may grow, so tasks can be added
// without touching the test as long as they stay within them.
TEST(ProgramHolidays, NewSouthWalesHolidaysMoveOffWeekends) {
  // 2027: Christmas on a Saturday, Boxing Day on the Sunday; Easter Sunday 28 March.
  std::map<std::string, std::string> days;
  // Keeps each holiday as "first..last" under its name, so one-day and longer holidays are
  // compared in the same way.
  for (const SiteHoliday& holiday : nsw_public_holidays(2027)) {
    days[holiday.name] = civil_text(holiday.first) + ".." + civil_text(holiday.last);
  }
  EXPECT_EQ(days["New Year's Day"], "2027-01-01..2027-01-01");
  EXPECT_EQ(days["Australia Day"], "2027-01-26..2027-01-26");
  // One entry of four days around Easter Sunday: two days before it to one day after.
  EXPECT_EQ(days["Easter (Good Friday to Easter Monday)"], "2027-03-26..2027-03-29");
  EXPECT_EQ(days["King's Birthday"], "2027-06-14..2027-06-14");
  EXPECT_EQ(days["Labour Day"], "2027-10-04..2027-10-04");
  // Saturday the 25th moves to Monday the 27th. Boxing Day, on Sunday, would land on the same
  // Monday and so goes on to Tuesday the 28th.
  EXPECT_EQ(days["Christmas Day"], "2027-12-27..2027-12-27");
  EXPECT_EQ(days["Boxing Day"], "2027-12-28..2027-12-28");
  // The year given is the one the shutdown starts in; it runs from a Monday into January of the
  // next year and ends on a Friday.
  const SiteHoliday shutdown = christmas_shutdown(2026);
  EXPECT_EQ(civil_text(shutdown.first), "2026-12-21");
  EXPECT_EQ(civil_text(shutdown.last), "2027-01-08");
}

class ProgramDemo : public ::testing::Test {
 protected:
  TempDir dir;
  TestService server{dir.path()};
  ApiClient api{server};
};

TEST_F(ProgramDemo, TheDemoProjectHasARealisticProgram) {
  // The user is created already verified and the session is started directly, so the test needs no
  // sign-up or mailed code.
  NewUser fresh;
  fresh.email = "trial@example.com";
  fresh.verified = true;
  const User user = *server.storage().create_user(fresh);
  const std::string cookie = "ostrel_session=" + server.sessions().start(user.id)->token;
  const ApiReply seeded = api.post("/api/demo/seed", nlohmann::json::object(), cookie);
  ASSERT_EQ(seeded.status, 200);
  auto workspace = server.storage().find_demo_workspace(user.id);
  // Two checks in one: the lookup succeeded, and it found a workspace. Both must hold before the
  // ids are read from it.
  ASSERT_TRUE(workspace && *workspace);
  const std::string base =
      "/api/project/" + (*workspace)->organisation_id + "/" + (*workspace)->project_id + "/program";

  const ApiReply list = api.get(base, cookie);
  ASSERT_EQ(list.status, 200) << list.text;
  ASSERT_EQ(list.body["programs"].size(), 1u);
  const nlohmann::json& summary = list.body["programs"][0];
  EXPECT_EQ(list.body["canCreate"], true);

  const ApiReply read = api.get(base + "/" + summary["id"].get<std::string>(), cookie);
  ASSERT_EQ(read.status, 200);
  const nlohmann::json& body = read.body;
  const nlohmann::json& tasks = body["tasks"];
  const nlohmann::json& dependencies = body["dependencies"];
  EXPECT_GE(tasks.size(), 250u);
  EXPECT_LE(tasks.size(), 500u);
  // The count in the list has to agree with the tasks actually returned for the program.
  EXPECT_EQ(summary["taskCount"], tasks.size());
  // Strictly between 0 and 100: the demo shows work under way, neither untouched nor finished.
  EXPECT_GT(summary["completionPercent"].get<int>(), 0);
  EXPECT_LT(summary["completionPercent"].get<int>(), 100);

  // Calendars: the default five-day one and the six-day one, both with holidays.
  std::map<std::string, std::string> calendar_names;
  for (const auto& calendar : body["calendars"]) {
    calendar_names[calendar["id"]] = calendar["name"];
  }
  ASSERT_EQ(calendar_names.size(), 2u);
  const std::string standard = body["program"]["defaultCalendarId"];
  EXPECT_EQ(calendar_names[standard], "Standard 5-Day");
  std::map<std::string, std::set<std::string>> exception_names;
  // Groups the descriptions by calendar name, so each calendar can be asked for its holidays
  // below.
  for (const auto& exception : body["calendarExceptions"]) {
    exception_names[calendar_names[exception["calendarId"]]].insert(exception["description"]);
    // Dates are year-month-day text with fixed widths, so comparing them as strings gives date
    // order.
    EXPECT_LE(exception["startDate"], exception["endDate"]);
    EXPECT_EQ(exception["isNonWorking"], true);
  }
  for (const std::string name :
       {"Christmas shutdown", "Anzac Day", "Australia Day", "Labour Day"}) {
    EXPECT_TRUE(exception_names["Standard 5-Day"].count(name)) << name;
    EXPECT_TRUE(exception_names["6-Day Week"].count(name)) << name;
  }

  // The outline: every parent exists and sits one level up; several levels deep.
  std::map<std::string, nlohmann::json> by_id;
  // Filled before the checks so that a parent is found wherever it stands in the list.
  for (const auto& task : tasks) {
    by_id[task["id"]] = task;
  }
  int six_day_tasks = 0;
  int deepest = 0;
  for (const auto& task : tasks) {
    deepest = std::max(deepest, task["outlineLevel"].get<int>());
    if (!task["parentId"].is_null()) {
      // Stops here for an unknown parent, since the lookup on the next line would quietly add an
      // empty entry for it.
      ASSERT_TRUE(by_id.count(task["parentId"])) << task;
      EXPECT_EQ(by_id[task["parentId"]]["outlineLevel"].get<int>() + 1, task["outlineLevel"]);
    }
    EXPECT_LE(task["startDate"], task["finishDate"]) << task;
    // A task names a calendar only when it differs from the program's default, so the six-day one
    // is the only name allowed here.
    if (!task["calendarId"].is_null()) {
      EXPECT_EQ(calendar_names[task["calendarId"]], "6-Day Week");
      ++six_day_tasks;
    }
  }
  EXPECT_GE(deepest, 3);
  EXPECT_GT(six_day_tasks, 40);

  // Links: all four types, lags and leads, between tasks of this program; the finish-to-start
  // ones hold in the stored dates.
  std::map<std::string, int> types;
  bool lag = false;
  bool lead = false;
  for (const auto& dependency : dependencies) {
    ++types[dependency["type"]];
    // One signed number holds both: above zero is a lag, below zero a lead.
    lag = lag || dependency["lagDays"].get<int>() > 0;
    lead = lead || dependency["lagDays"].get<int>() < 0;
    ASSERT_TRUE(by_id.count(dependency["fromTaskId"]));
    ASSERT_TRUE(by_id.count(dependency["toTaskId"]));
    // Finish dates count as worked days, so the next task must start on a later date; a finish and
    // a start both on 6 March would fail. Links with a lag or lead are left out because a lead
    // lets the tasks overlap.
    if (dependency["type"] == "fs" && dependency["lagDays"] == 0) {
      EXPECT_LT(by_id[dependency["fromTaskId"]]["finishDate"],
                by_id[dependency["toTaskId"]]["startDate"])
          << dependency;
    }
  }
  for (const std::string type : {"fs", "ss", "ff", "sf"}) {
    // A type that never occurred is created with a count of 0 by this lookup, so it fails instead
    // of going unnoticed.
    EXPECT_GT(types[type], 0) << type;
  }
  EXPECT_TRUE(lag);
  EXPECT_TRUE(lead);
  EXPECT_GT(dependencies.size(), tasks.size() / 2);
}

}  // namespace
}  // namespace ostrel::service::testing
