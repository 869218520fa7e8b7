// Program settings over HTTPS: who may read and change a project's programs, programs,
// calendars and exceptions of other projects answering as unknown, the archived state, the
// calendar checks, exception changes applied all together or not at all, and a deleted
// default calendar leaving its program without one.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "storage/program_store.hpp"
#include "support/accounts.hpp"
#include "support/api_client.hpp"
#include "support/temp_dir.hpp"

namespace ostrel::service::testing {
namespace {

// Sets up three projects with one program each and calls the settings and program routes as users
// with different rights. The project under test and its sibling share an organisation and an
// owner, while the third belongs to a stranger, so a refusal for lack of rights can be told apart
// from a program that is not in the project. Programs are created through a store on the server's
// own connection pool, and the tests then make their changes over HTTPS and read them back from
// the settings page. The model objects in the fixture are snapshots from creation: their ids stay
// useful, but their other values do not follow later changes.
class ProgramSettings : public ::testing::Test {
 protected:
  TempDir dir;
  TestService server{dir.path()};
  ApiClient api{server};
  // Must come after the server, whose pool it uses, and before the programs below, which are
  // created through it while the fixture is being built.
  ProgramStore programs{server.storage().connection_pool()};

  TestAccount owner = make_account(server.storage(), server.sessions(), "owner@example.com");
  TestAccount member = make_account(server.storage(), server.sessions(), "member@example.com");
  TestAccount stranger = make_account(server.storage(), server.sessions(), "other@example.com");
  Project project = make_project(server.storage(), owner.organisation, "Harbour Tower");
  Project sibling = make_project(server.storage(), owner.organisation, "Quay Street");
  Project foreign = make_project(server.storage(), stranger.organisation, "Elsewhere");
  ProgramModel program = created(project, "Main Works");
  ProgramModel sibling_program = created(sibling, "Quay Works");
  ProgramModel foreign_program = created(foreign, "Their Works");

  // The owner joins the project and its sibling, the member joins only the project with the member
  // template, and the stranger joins neither. The tests rely on the owner being able to manage
  // programs and the member only to view them.
  void SetUp() override {
    add_to_project(server.storage(), project, owner.user);
    add_to_project(server.storage(), sibling, owner.user);
    add_to_project(server.storage(), project, member.user, TemplateKind::member);
  }

  // Uses EXPECT because ASSERT needs a function returning void. It also runs from member
  // initialisers, before SetUp, so it may only use members declared above the programs.
  ProgramModel created(const Project& where, const std::string& name) {
    NewProgram fresh;
    fresh.project_id = where.id;
    fresh.name = name;
    fresh.project_start_date = "2026-02-02";
    auto made = programs.create_program(fresh);
    EXPECT_TRUE(made) << (made ? "" : made.error().message);
    return *made;
  }

  // A project with an empty id, which is the default argument, stands for the fixture's main
  // project. Pass another project to reach its programs by its own path.
  std::string base(const Project& where = {}) const {
    const Project& p = where.id.empty() ? project : where;
    return "/api/project/" + p.organisation_id + "/" + p.id + "/program";
  }
  std::string program_path(const std::string& id) const { return base() + "/" + id; }
  std::string calendars_path(const std::string& program_id) const {
    return program_path(program_id) + "/calendars";
  }
  std::string settings_path() const {
    return "/api/project/" + project.organisation_id + "/" + project.id + "/tools/program";
  }
  // Comes from the snapshot taken at creation, so it still gives the id after the calendar has
  // been renamed or deleted. at() throws if the program was created without a calendar.
  const std::string& standard_id() const { return program.calendars.at(0).id; }

  // Days are numbered from 0 for Sunday, so the default is Monday to Friday. The same default is
  // expected of new calendars, so changing it here changes what those tests demand of the server.
  static nlohmann::json pattern(nlohmann::json days = {1, 2, 3, 4, 5}) {
    return {{"workingDays", std::move(days)},
            {"hoursPerDay", 8},
            {"startHour", "07:00"},
            {"endHour", "15:00"}};
  }

  // The program as the settings page reads it.
  nlohmann::json settings_program() {
    const ApiReply reply = api.get(settings_path(), owner.cookie());
    EXPECT_EQ(reply.status, 200) << reply.text;
    for (const auto& entry : reply.body.value("programs", nlohmann::json::array())) {
      if (entry["id"] == program.program.id) {
        return entry;
      }
    }
    ADD_FAILURE() << "program missing from " << reply.text;
    return {};
  }

  // Returns null for an unknown id without failing the test; a caller that compares fields will
  // then see the mismatch.
  nlohmann::json calendar_named(const nlohmann::json& entry, const std::string& id) {
    for (const auto& calendar : entry["calendars"]) {
      if (calendar["id"] == id) {
        return calendar;
      }
    }
    return nullptr;
  }
};

TEST_F(ProgramSettings, ANewProgramHasAStandardFiveDayDefaultCalendar) {
  const nlohmann::json entry = settings_program();
  EXPECT_EQ(entry["name"], "Main Works");
  EXPECT_EQ(entry["defaultSchedulingMode"], "auto");
  EXPECT_EQ(entry["criticalPathThreshold"], 0);
  ASSERT_EQ(entry["calendars"].size(), 1u);
  const nlohmann::json& calendar = entry["calendars"][0];
  EXPECT_EQ(calendar["name"], "Standard 5-Day");
  EXPECT_EQ(calendar["isDefault"], true);
  // The default is shown twice, as an id on the program and as a flag on the calendar, and the two
  // must agree.
  EXPECT_EQ(entry["defaultCalendarId"], calendar["id"]);
  EXPECT_EQ(calendar["workingPattern"], pattern());
  EXPECT_EQ(calendar["exceptions"], nlohmann::json::array());
  // Only this project's programs are listed.
  const ApiReply list = api.get(settings_path(), owner.cookie());
  EXPECT_EQ(list.body["programs"].size(), 1u);
}

TEST_F(ProgramSettings, ReadsNeedTheViewCodeAndWritesTheManageCode) {
  TestAccount onlooker = make_account(server.storage(), server.sessions(), "onlooker@example.com");
  // A real project member whose only right is in another area, the directory. This separates being
  // in the project from being allowed to see its programs.
  add_to_project(server.storage(), project, onlooker.user,
                 nlohmann::json{{"directory", {"can_view_directory"}}});
  const std::string id = program.program.id;
  struct Case {
    std::string method;
    std::string path;
    nlohmann::json body;
  };
  const std::vector<Case> reads = {
      {"GET", settings_path(), nullptr},
      {"GET", base(), nullptr},
      {"GET", program_path(id), nullptr},
  };
  // The order counts when the owner runs these: the rename needs the standard calendar, so the
  // deletion of that calendar comes last.
  const std::vector<Case> writes = {
      {"PATCH", program_path(id), {{"criticalPathThreshold", 2}}},
      {"POST", calendars_path(id), {{"name", "Night Shift"}}},
      {"PUT",
       calendars_path(id),
       {{"calendarId", standard_id()}, {"name", "Renamed"}, {"workingPattern", pattern()}}},
      {"DELETE", calendars_path(id) + "?calendarId=" + standard_id(), nullptr},
  };
  for (const Case& read : reads) {
    SCOPED_TRACE(read.path);
    EXPECT_EQ(api.call(read.method, read.path, read.body, onlooker.cookie()).status, 403);
    EXPECT_EQ(api.call(read.method, read.path, read.body, member.cookie()).status, 200);
    // The stranger is refused on the project itself, so the answer is 403 and not the 404 given
    // for a program that belongs elsewhere.
    EXPECT_EQ(api.call(read.method, read.path, read.body, stranger.cookie()).status, 403);
  }
  // The refused attempts go first, while the calendar they name still exists, so that 403 can only
  // come from the missing right.
  for (const Case& write : writes) {
    SCOPED_TRACE(write.method);
    EXPECT_EQ(api.call(write.method, write.path, write.body, member.cookie()).status, 403);
    EXPECT_EQ(api.call(write.method, write.path, write.body, onlooker.cookie()).status, 403);
  }
  // Nothing changed; then the owner's writes go through.
  EXPECT_EQ(settings_program()["calendars"].size(), 1u);
  for (const Case& write : writes) {
    SCOPED_TRACE(write.method);
    const ApiReply reply = api.call(write.method, write.path, write.body, owner.cookie());
    EXPECT_EQ(reply.status, 200) << reply.text;
  }
  // What the pages are told about their rights.
  EXPECT_EQ(api.get(settings_path(), member.cookie()).body["canManage"], false);
  EXPECT_EQ(api.get(settings_path(), owner.cookie()).body["canManage"], true);
  EXPECT_EQ(api.get(base(), member.cookie()).body["canCreate"], false);
}

TEST_F(ProgramSettings, ProgramsCalendarsAndExceptionsOfOtherProjectsAreNotFound) {
  // Gives the sibling's calendar an exception, through the sibling's own path, so that there is a
  // real id to misuse below. It also proves that the owner may write there, which means the 404
  // answers that follow do not come from missing rights.
  const ApiReply added =
      api.call("PUT", base(sibling) + "/" + sibling_program.program.id + "/calendars",
               {{"calendarId", sibling_program.calendars[0].id},
                {"name", "Standard 5-Day"},
                {"workingPattern", pattern()},
                {"exceptions", {{{"startDate", "2026-04-03"}, {"endDate", "2026-04-06"}}}}},
               owner.cookie());
  ASSERT_EQ(added.status, 200) << added.text;
  const std::string sibling_calendar = sibling_program.calendars[0].id;
  const ApiReply sibling_read =
      api.get("/api/project/" + sibling.organisation_id + "/" + sibling.id + "/tools/program",
              owner.cookie());
  // The id is taken from the settings page after the save.
  const std::string sibling_exception =
      sibling_read.body["programs"][0]["calendars"][0]["exceptions"][0]["id"];

  // Both programs exist, but each is asked for under the main project's path. The sibling's is one
  // the owner could reach by its own path, the foreign one is not, and the answer is the same 404
  // for both.
  for (const ProgramModel* other : {&sibling_program, &foreign_program}) {
    const std::string id = other->program.id;
    SCOPED_TRACE(other->program.name);
    EXPECT_EQ(api.get(program_path(id), owner.cookie()).status, 404);
    EXPECT_EQ(
        api.call("PATCH", program_path(id), {{"criticalPathThreshold", 3}}, owner.cookie()).status,
        404);
    EXPECT_EQ(api.post(calendars_path(id), {{"name", "Sneaky"}}, owner.cookie()).status, 404);
    EXPECT_EQ(api.call("DELETE", calendars_path(id) + "?calendarId=" + other->calendars[0].id,
                       nullptr, owner.cookie())
                  .status,
              404);
  }
  // Another program's calendar through this program.
  const std::string mine = program.program.id;
  // Here the program in the path is right and only the calendar is foreign, so the calendar has to
  // be checked against the program and not just looked up by id.
  EXPECT_EQ(
      api.call("PUT", calendars_path(mine),
               {{"calendarId", sibling_calendar}, {"name", "Taken"}, {"workingPattern", pattern()}},
               owner.cookie())
          .status,
      404);
  EXPECT_EQ(api.call("DELETE", calendars_path(mine) + "?calendarId=" + sibling_calendar, nullptr,
                     owner.cookie())
                .status,
            404);
  // A default calendar must belong to the same program, so a valid id from another one is answered
  // as unknown.
  EXPECT_EQ(api.call("PATCH", program_path(mine), {{"defaultCalendarId", sibling_calendar}},
                     owner.cookie())
                .status,
            404);
  // Another calendar's exception, named in this calendar's changes.
  const ApiReply foreign_exception = api.call(
      "PUT", calendars_path(mine),
      {{"calendarId", standard_id()},
       {"name", "Standard 5-Day"},
       {"workingPattern", pattern()},
       {"exceptions",
        {{{"id", sibling_exception}, {"startDate", "2026-01-01"}, {"endDate", "2026-01-02"}}}}},
      owner.cookie());
  EXPECT_EQ(foreign_exception.status, 404);
  // The message names the exception, which shows that the program and calendar were accepted and
  // the exception's id was what failed.
  EXPECT_EQ(foreign_exception.body["message"], "Calendar exception not found");
  // The sibling's calendar and exception are as they were.
  const ApiReply after =
      api.get("/api/project/" + sibling.organisation_id + "/" + sibling.id + "/tools/program",
              owner.cookie());
  // Compares the complete list, so a change to the dates by the refused save would show up here.
  EXPECT_EQ(after.body["programs"][0]["calendars"][0]["exceptions"],
            sibling_read.body["programs"][0]["calendars"][0]["exceptions"]);
  EXPECT_EQ(after.body["programs"][0]["defaultCalendarId"], sibling_calendar);
}

TEST_F(ProgramSettings, AnArchivedProjectIsReadOnly) {
  // Archives the project directly in storage; the test is about what the routes do afterwards, not
  // about how a project is archived.
  ASSERT_TRUE(server.storage().set_project_archived(project.id, "2026-03-01T00:00:00.000Z"));
  const std::string id = program.program.id;
  EXPECT_EQ(api.get(settings_path(), owner.cookie()).status, 200);
  // The owner's role has not changed, so false here comes from the archived state alone.
  EXPECT_EQ(api.get(settings_path(), owner.cookie()).body["canManage"], false);
  EXPECT_EQ(api.get(program_path(id), owner.cookie()).body["canManage"], false);
  EXPECT_EQ(
      api.call("PATCH", program_path(id), {{"criticalPathThreshold", 2}}, owner.cookie()).status,
      403);
  EXPECT_EQ(api.post(calendars_path(id), {{"name", "Night Shift"}}, owner.cookie()).status, 403);
  EXPECT_EQ(api.call("DELETE", calendars_path(id) + "?calendarId=" + standard_id(), nullptr,
                     owner.cookie())
                .status,
            403);
  // Neither the added calendar nor the deletion took effect.
  EXPECT_EQ(settings_program()["calendars"].size(), 1u);
}

TEST_F(ProgramSettings, SettingsAreSavedAndEmptyValuesCleared) {
  const std::string id = program.program.id;
  // Five settings in one request. A null clears a value, as for the default calendar here, while a
  // setting left out of a request is kept, as the second save shows.
  const ApiReply saved = api.call("PATCH", program_path(id),
                                  {{"projectStartDate", "2026-03-02"},
                                   {"statusDate", "2026-05-29"},
                                   {"defaultCalendarId", nullptr},
                                   {"defaultSchedulingMode", "manual"},
                                   {"criticalPathThreshold", 5}},
                                  owner.cookie());
  ASSERT_EQ(saved.status, 200) << saved.text;
  EXPECT_EQ(saved.body["message"], "Settings saved for Main Works");
  nlohmann::json entry = settings_program();
  EXPECT_EQ(entry["projectStartDate"], "2026-03-02");
  EXPECT_EQ(entry["statusDate"], "2026-05-29");
  EXPECT_EQ(entry["defaultCalendarId"], nullptr);
  // Clearing the default does not remove the calendar; it only loses its flag.
  EXPECT_EQ(entry["calendars"][0]["isDefault"], false);
  EXPECT_EQ(entry["defaultSchedulingMode"], "manual");
  EXPECT_EQ(entry["criticalPathThreshold"], 5);
  // Compared with the time recorded when the program was created, so the save must have moved it
  // on.
  EXPECT_NE(entry["updatedAt"], program.program.updated_at);

  ASSERT_EQ(
      api.call("PATCH", program_path(id),
               {{"statusDate", nullptr}, {"defaultCalendarId", standard_id()}}, owner.cookie())
          .status,
      200);
  entry = settings_program();
  EXPECT_EQ(entry["statusDate"], nullptr);
  EXPECT_EQ(entry["projectStartDate"], "2026-03-02");  // not named: kept
  EXPECT_EQ(entry["defaultCalendarId"], standard_id());

  // 31 and -1 lie just outside the range from 0 to 30, and 1.5 inside it but not whole. 30
  // February has the right form yet is no real date, so checking the form alone is not enough.
  const std::vector<std::pair<nlohmann::json, std::string>> refused = {
      {{{"criticalPathThreshold", 31}},
       "Critical path threshold must be a whole number of days from 0 to 30"},
      {{{"criticalPathThreshold", -1}},
       "Critical path threshold must be a whole number of days from 0 to 30"},
      {{{"criticalPathThreshold", 1.5}},
       "Critical path threshold must be a whole number of days from 0 to 30"},
      {{{"defaultSchedulingMode", "later"}}, "Default scheduling mode must be auto or manual"},
      {{{"projectStartDate", "2026-02-30"}},
       "Project start date must be a date such as 2025-03-31"},
      {{{"statusDate", "soon"}}, "Status date must be a date such as 2025-03-31"},
  };
  for (const auto& [body, message] : refused) {
    SCOPED_TRACE(body.dump());
    const ApiReply reply = api.call("PATCH", program_path(id), body, owner.cookie());
    EXPECT_EQ(reply.status, 400);
    EXPECT_EQ(reply.body["message"], message);
  }
  // Still the 5 from the first save, so none of the refused thresholds was stored.
  EXPECT_EQ(settings_program()["criticalPathThreshold"], 5);
}

TEST_F(ProgramSettings, CalendarsAreCheckedBeforeTheyAreSaved) {
  const std::string id = program.program.id;
  // Only a name is sent: the spaces around it are trimmed, and the pattern is filled in with the
  // standard five days.
  const ApiReply made = api.post(calendars_path(id), {{"name", "  6-Day Week  "}}, owner.cookie());
  ASSERT_EQ(made.status, 200) << made.text;
  const std::string calendar_id = made.body["id"];
  nlohmann::json calendar = calendar_named(settings_program(), calendar_id);
  EXPECT_EQ(calendar["name"], "6-Day Week");
  EXPECT_EQ(calendar["workingPattern"], pattern());
  EXPECT_EQ(calendar["isDefault"], false);
  EXPECT_EQ(api.post(calendars_path(id), {{"name", "   "}}, owner.cookie()).body["message"],
            "Calendar name is required");

  // Leaving out the second argument leaves the exceptions key out of the request altogether,
  // instead of sending it as null.
  auto body = [&](nlohmann::json working_pattern, nlohmann::json exceptions = nullptr) {
    nlohmann::json b = {{"calendarId", calendar_id},
                        {"name", "6-Day Week"},
                        {"workingPattern", std::move(working_pattern)}};
    if (!exceptions.is_null()) {
      b["exceptions"] = std::move(exceptions);
    }
    return b;
  };
  // Starts from a valid six-day pattern and replaces a single key, so the refusal can only be
  // about that key.
  auto with = [](std::string key, nlohmann::json value) {
    nlohmann::json p = pattern({1, 2, 3, 4, 5, 6});
    p[key] = std::move(value);
    return p;
  };
  // Several values miss by one step: 7 is one past Saturday, and 0 and 25 hours surround the range
  // from 1 to 24. "8" is text and not a number, "7:00" lacks its leading zero, and "24:00" is past
  // the end of the clock. The empty working-day list is the only one refused for having too few
  // days.
  const std::vector<std::pair<nlohmann::json, std::string>> refused = {
      {body(pattern(nlohmann::json::array())), "A calendar needs at least one working day"},
      {body(with("workingDays", {1, 7})),
       "Working days must be day numbers from 0 (Sunday) to 6 (Saturday)"},
      {body(with("hoursPerDay", 0)), "Hours per day must be a whole number from 1 to 24"},
      {body(with("hoursPerDay", 25)), "Hours per day must be a whole number from 1 to 24"},
      {body(with("hoursPerDay", "8")), "Hours per day must be a whole number from 1 to 24"},
      {body(with("startHour", "7:00")), "Start hour must be a time such as 07:00"},
      {body(with("endHour", "24:00")), "End hour must be a time such as 07:00"},
      {body(pattern(), {{{"startDate", "2026-12-24"}, {"endDate", "2026-12-23"}}}),
       "An exception cannot end before it starts"},
      {body(pattern(), {{{"startDate", "2026-12-24"}}}),
       "Each exception needs a start and an end date"},
      {{{"calendarId", calendar_id}, {"name", ""}, {"workingPattern", pattern()}},
       "Calendar name is required"},
  };
  for (const auto& [request, message] : refused) {
    SCOPED_TRACE(request.dump());
    const ApiReply reply = api.call("PUT", calendars_path(id), request, owner.cookie());
    EXPECT_EQ(reply.status, 400);
    EXPECT_EQ(reply.body["message"], message);
  }
  // Equal to the copy taken before the loop, so no refused request changed part of the calendar.
  EXPECT_EQ(calendar_named(settings_program(), calendar_id), calendar);

  // A night shift runs past midnight; days come back sorted and once each.
  const ApiReply saved = api.call("PUT", calendars_path(id),
                                  body({{"workingDays", {6, 1, 3, 2, 1, 4, 5}},
                                        {"hoursPerDay", 10},
                                        {"startHour", "18:00"},
                                        {"endHour", "04:00"}}),
                                  owner.cookie());
  ASSERT_EQ(saved.status, 200) << saved.text;
  calendar = calendar_named(settings_program(), calendar_id);
  EXPECT_EQ(calendar["workingPattern"], (nlohmann::json{{"workingDays", {1, 2, 3, 4, 5, 6}},
                                                        {"hoursPerDay", 10},
                                                        {"startHour", "18:00"},
                                                        {"endHour", "04:00"}}));
}

TEST_F(ProgramSettings, ExceptionChangesApplyTogetherOrNotAtAll) {
  const std::string id = program.program.id;
  // Sends the same valid pattern every time, so only the exceptions and the name differ between
  // saves.
  auto put = [&](nlohmann::json exceptions, std::string name = "Standard 5-Day") {
    return api.call("PUT", calendars_path(id),
                    {{"calendarId", standard_id()},
                     {"name", std::move(name)},
                     {"workingPattern", pattern()},
                     {"exceptions", std::move(exceptions)}},
                    owner.cookie());
  };
  // Entries without an id are new exceptions.
  ASSERT_EQ(
      put({{{"startDate", "2026-04-03"}, {"endDate", "2026-04-06"}, {"description", "Easter"}},
           {{"startDate", "2026-04-25"}, {"endDate", "2026-04-25"}, {"description", "Anzac Day"}},
           {{"startDate", "2026-12-21"}, {"endDate", "2027-01-08"}, {"description", "Shutdown"}}})
          .status,
      200);
  nlohmann::json exceptions = calendar_named(settings_program(), standard_id())["exceptions"];
  ASSERT_EQ(exceptions.size(), 3u);
  for (const auto& exception : exceptions) {
    EXPECT_EQ(exception["isNonWorking"], true);
    EXPECT_EQ(exception["calendarId"], standard_id());
  }
  // The positions are reliable because exceptions are listed by start date: 3 April, 25 April, 21
  // December.
  const std::string easter = exceptions[0]["id"];
  const std::string anzac = exceptions[1]["id"];
  const std::string shutdown = exceptions[2]["id"];

  // Removing one, changing one, adding one, in a single save.
  ASSERT_EQ(put({{{"id", easter},
                  {"startDate", "2026-04-03"},
                  {"endDate", "2026-04-06"},
                  {"_delete", true}},
                 {{"id", shutdown},
                  {"startDate", "2026-12-18"},
                  {"endDate", "2027-01-11"},
                  {"description", "Christmas Shutdown"}},
                 {{"startDate", "2026-06-08"},
                  {"endDate", "2026-06-08"},
                  {"description", "King's Birthday"}}})
                .status,
            200);
  exceptions = calendar_named(settings_program(), standard_id())["exceptions"];
  ASSERT_EQ(exceptions.size(), 3u);
  EXPECT_EQ(exceptions[0]["id"], anzac);
  // Sent last but listed second: 8 June falls between 25 April and 18 December, so the order
  // follows the start date and not the order of saving.
  EXPECT_EQ(exceptions[1]["description"], "King's Birthday");
  // The same id with new dates: the exception was changed in place, not removed and added again.
  EXPECT_EQ(exceptions[2]["id"], shutdown);
  EXPECT_EQ(exceptions[2]["startDate"], "2026-12-18");
  EXPECT_EQ(exceptions[2]["endDate"], "2027-01-11");
  EXPECT_EQ(exceptions[2]["description"], "Christmas Shutdown");

  // One bad line stops the whole save: the removal, the addition and the rename stay undone.
  const ApiReply refused = put(
      {{{"id", anzac}, {"startDate", "2026-04-25"}, {"endDate", "2026-04-25"}, {"_delete", true}},
       {{"startDate", "2026-10-05"}, {"endDate", "2026-10-05"}, {"description", "Labour Day"}},
       {{"id", "no-such-exception"}, {"startDate", "2026-01-01"}, {"endDate", "2026-01-01"}}},
      "Renamed");
  EXPECT_EQ(refused.status, 404);
  const nlohmann::json calendar = calendar_named(settings_program(), standard_id());
  EXPECT_EQ(calendar["name"], "Standard 5-Day");
  // Equal to the list from before, ids included, so Anzac Day was not removed and added again.
  EXPECT_EQ(calendar["exceptions"], exceptions);
}

TEST_F(ProgramSettings, DeletingTheDefaultCalendarLeavesTheProgramWithoutOne) {
  const std::string id = program.program.id;
  // A second calendar that is not the default, so that both kinds of deletion can be compared.
  const ApiReply made = api.post(calendars_path(id), {{"name", "Night Shift"}}, owner.cookie());
  const std::string night = made.body["id"];
  // Adds an exception to the default calendar, so the end of the test can tell whether exceptions
  // go along with their calendar.
  ASSERT_EQ(api.call("PUT", calendars_path(id),
                     {{"calendarId", standard_id()},
                      {"name", "Standard 5-Day"},
                      {"workingPattern", pattern()},
                      {"exceptions", {{{"startDate", "2026-04-25"}, {"endDate", "2026-04-25"}}}}},
                     owner.cookie())
                .status,
            200);

  const ApiReply other =
      api.call("DELETE", calendars_path(id) + "?calendarId=" + night, nullptr, owner.cookie());
  ASSERT_EQ(other.status, 200);
  // The reply says whether the deletion took away the program's default; here it did not, and the
  // default stays as it was.
  EXPECT_EQ(other.body["clearedDefault"], false);
  EXPECT_EQ(settings_program()["defaultCalendarId"], standard_id());

  const ApiReply deleted = api.call("DELETE", calendars_path(id) + "?calendarId=" + standard_id(),
                                    nullptr, owner.cookie());
  ASSERT_EQ(deleted.status, 200);
  EXPECT_EQ(deleted.body["clearedDefault"], true);
  const nlohmann::json entry = settings_program();
  // No other calendar is promoted: the program itself keeps existing with an empty default.
  EXPECT_EQ(entry["defaultCalendarId"], nullptr);
  // Empty because the night calendar was deleted above and the standard one just now.
  EXPECT_EQ(entry["calendars"], nlohmann::json::array());
  // Reads the program by its second route as well, which lists exceptions separately from
  // calendars and would show any left behind.
  const ApiReply editor = api.get(program_path(id), owner.cookie());
  EXPECT_EQ(editor.body["program"]["defaultCalendarId"], nullptr);
  EXPECT_EQ(editor.body["calendarExceptions"], nlohmann::json::array());
  // Deleting the same calendar again is answered as unknown, not as a success.
  EXPECT_EQ(api.call("DELETE", calendars_path(id) + "?calendarId=" + standard_id(), nullptr,
                     owner.cookie())
                .status,
            404);
}

}  // namespace
}  // namespace ostrel::service::testing
