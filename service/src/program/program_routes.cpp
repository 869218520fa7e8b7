/*
 * Serves the program endpoints: the settings page, the list, a whole program, and changes to
 * settings and calendars. program_routes binds each handler to one shared Context that holds the
 * store. Handlers that write first find the program within the project, then check their input,
 * and only then call the store. A failed store call is logged and answered with 500, while a row
 * that is not found gives 404. Replies take their row objects from the program_json functions.
 */
#include "program/program_routes.hpp"

#include <memory>
#include <variant>

#include "core/log.hpp"
#include "program/program_forms.hpp"
#include "program/program_json.hpp"
#include "storage/program_store.hpp"
#include "storage/storage.hpp"

namespace ostrel::service {

namespace {

// These serve both as the requirement on the routes and, for managing, as the source of the
// canManage flag, so the page and the routes ask for the same code.
const PermissionRequirement kViewProgram{"program", "can_view_program"};
const PermissionRequirement kManageProgram{"program", "can_manage_program"};

constexpr std::string_view kProgramNotFound = "Program not found";
constexpr std::string_view kCalendarNotFound = "Calendar not found";
constexpr std::string_view kExceptionNotFound = "Calendar exception not found";

// The names in braces are the keys under which handlers find path values; program_routes appends
// "/{programId}", which is read as params.at("programId").
constexpr std::string_view kBase = "/api/project/{organisationId}/{projectId}/program";

struct Context {
  ProgramRoutesDeps deps;
  ProgramStore programs;
};

// The detail goes to the log only; the caller gets a general text with status 500.
Reply internal_error(const Context& context, std::string_view what, const Error& error) {
  context.deps.log.error("programs: " + std::string(what) + ": " + error.message);
  return failure(500, text::kInternalError);
}

// The caller may change the project's programs: the code, and a project still open. The
// dispatcher already refuses writes to an archived project; this is what the pages are told.
bool may(const RequestContext& request, const PermissionRequirement& requirement) {
  // Both conditions are needed: a caller who holds the code still gets false on an archived
  // project, so the flag matches what a write would meet.
  return holds_permission(request.permissions, requirement.module, requirement.code) &&
         !request.project->archived_at;
}

// The program named in the path, when it is one of this project's.
std::variant<ProgramRow, Reply> program_in_path(Context& context, const RequestContext& request) {
  // Looking up by project and program together makes another project's program answer 404, just
  // like an unknown id. The calendar and settings calls that follow pass only the program id, so
  // this lookup is what ties them to the project in the path.
  auto program = context.programs.find_program(request.project->id, request.params.at("programId"));
  if (!program) {
    return internal_error(context, "reading a program", program.error());
  }
  if (!*program) {
    return failure(404, kProgramNotFound);
  }
  // Two layers are unwrapped: the outer one tells whether the read worked, the inner one whether a
  // program was found.
  return std::move(**program);
}

Reply settings_page(Context& context, RequestContext& request) {
  auto programs = context.programs.list_programs(request.project->id);
  if (!programs) {
    return internal_error(context, "listing programs", programs.error());
  }
  std::vector<std::string> ids;
  for (const ProgramRow& program : *programs) {
    ids.push_back(program.id);
  }
  // Both lists are fetched for all the programs at once instead of program by program. They are
  // checked together afterwards, and if both failed only the calendar error is logged.
  auto calendars = context.programs.list_calendars(ids);
  auto exceptions = context.programs.list_exceptions(ids);
  if (!calendars || !exceptions) {
    return internal_error(context, "listing calendars",
                          calendars ? exceptions.error() : calendars.error());
  }
  return success({{"programs", programs_with_calendars_json(*programs, *calendars, *exceptions)},
                  {"canManage", may(request, kManageProgram)}});
}

Reply list_programs(Context& context, RequestContext& request) {
  auto summaries = context.programs.list_program_summaries(request.project->id);
  if (!summaries) {
    return internal_error(context, "listing programs", summaries.error());
  }
  nlohmann::json list = nlohmann::json::array();
  for (const ProgramSummary& summary : *summaries) {
    list.push_back(program_summary_json(summary));
  }
  return success({{"programs", std::move(list)},
                  {"canCreate", may(request, {"program", "can_create_program"})}});
}

// Sends the program as flat lists to be joined by id, unlike the settings page, which nests
// calendars and exceptions.
Reply read_program(Context& context, RequestContext& request) {
  auto model = context.programs.read_model(request.project->id, request.params.at("programId"));
  if (!model) {
    return internal_error(context, "reading a program", model.error());
  }
  if (!*model) {
    return failure(404, kProgramNotFound);
  }
  // Refers into model, which stays in scope until the reply is built.
  const ProgramModel& program = **model;
  nlohmann::json tasks = nlohmann::json::array();
  for (const TaskRow& task : program.tasks) {
    tasks.push_back(task_json(task));
  }
  nlohmann::json dependencies = nlohmann::json::array();
  for (const DependencyRow& dependency : program.dependencies) {
    dependencies.push_back(dependency_json(dependency));
  }
  nlohmann::json calendars = nlohmann::json::array();
  for (const CalendarRow& calendar : program.calendars) {
    calendars.push_back(calendar_json(calendar, program.program));
  }
  nlohmann::json exceptions = nlohmann::json::array();
  for (const CalendarExceptionRow& exception : program.exceptions) {
    exceptions.push_back(exception_json(exception));
  }
  // Read only once the program is known to exist, so an unknown id is answered without this call.
  // A failure here fails the whole reply; no partial program is sent.
  auto companies = context.deps.storage.list_project_organisations(request.project->id);
  if (!companies) {
    return internal_error(context, "listing the project's organisations", companies.error());
  }
  nlohmann::json organisations = nlohmann::json::array();
  for (const auto& company : *companies) {
    organisations.push_back({{"id", company.organisation.id}, {"name", company.organisation.name}});
  }
  return success({{"program", program_json(program.program)},
                  {"tasks", std::move(tasks)},
                  {"dependencies", std::move(dependencies)},
                  {"calendars", std::move(calendars)},
                  {"calendarExceptions", std::move(exceptions)},
                  {"baselines", nlohmann::json::array()},
                  {"baselineTasks", nlohmann::json::array()},
                  {"projectOrganisations", std::move(organisations)},
                  {"canCreate", may(request, {"program", "can_create_program"})},
                  {"canManage", may(request, kManageProgram)},
                  {"hasDraftRecovery", false}});
}

Reply update_settings(Context& context, RequestContext& request) {
  auto program = program_in_path(context, request);
  // The variant holds either the program or a finished reply; a reply is passed on as it is,
  // before the body is looked at.
  if (auto* refused = std::get_if<Reply>(&program)) {
    return std::move(*refused);
  }
  auto change = read_program_settings(request.body);
  if (auto* problem = std::get_if<FormProblem>(&change)) {
    return failure(400, problem->message);
  }
  // A reference into the variant, used again for the second read below, so program must not be
  // moved from in between.
  const std::string& program_id = std::get<ProgramRow>(program).id;
  auto updated =
      context.programs.update_settings(program_id, std::get<ProgramSettingsChange>(change));
  if (!updated) {
    return internal_error(context, "saving program settings", updated.error());
  }
  // The program was found just above, so a false result is reported as a missing calendar: the
  // settings may name a default calendar, and read_program_settings checks only the shape of its
  // id.
  if (!*updated) {
    return failure(404, kCalendarNotFound);
  }
  // Read again so that the reply shows the saved row, including the settings this request did not
  // touch. The program may be gone by now, so an empty result gives 404 and a failed read gives
  // 500.
  auto saved = context.programs.find_program(request.project->id, program_id);
  if (!saved || !*saved) {
    return saved ? failure(404, kProgramNotFound)
                 : internal_error(context, "reading a program", saved.error());
  }
  return success(
      {{"program", program_json(**saved)}, {"message", "Settings saved for " + (*saved)->name}});
}

// Only the name comes from the body; the rest of the new calendar is whatever the store returns.
Reply create_calendar(Context& context, RequestContext& request) {
  auto program = program_in_path(context, request);
  if (auto* refused = std::get_if<Reply>(&program)) {
    return std::move(*refused);
  }
  auto name = read_calendar_name(request.body);
  if (auto* problem = std::get_if<FormProblem>(&name)) {
    return failure(400, problem->message);
  }
  const ProgramRow& owner = std::get<ProgramRow>(program);
  auto calendar = context.programs.create_calendar(owner.id, std::get<std::string>(name));
  if (!calendar) {
    return internal_error(context, "creating a calendar", calendar.error());
  }
  // isDefault is worked out from the program row read before the calendar was created.
  nlohmann::json json = calendar_json(*calendar, owner);
  // Gives the new calendar the same shape as an entry of the settings page's list, where
  // exceptions is always an array.
  json["exceptions"] = nlohmann::json::array();
  return success(
      {{"id", calendar->id}, {"calendar", std::move(json)}, {"message", "Calendar created"}});
}

Reply update_calendar(Context& context, RequestContext& request) {
  auto program = program_in_path(context, request);
  if (auto* refused = std::get_if<Reply>(&program)) {
    return std::move(*refused);
  }
  auto change = read_calendar_change(request.body);
  if (auto* problem = std::get_if<FormProblem>(&change)) {
    return failure(400, problem->message);
  }
  const ProgramRow& owner = std::get<ProgramRow>(program);
  auto outcome = context.programs.update_calendar(owner.id, std::get<CalendarChange>(change));
  if (!outcome) {
    return internal_error(context, "saving a calendar", outcome.error());
  }
  // Separates a calendar that was not found from an exception that was not found, so the 404 names
  // the right one; only a saved outcome reaches the success reply.
  switch (*outcome) {
    case CalendarChangeOutcome::calendar_not_found:
      return failure(404, kCalendarNotFound);
    case CalendarChangeOutcome::exception_not_found:
      return failure(404, kExceptionNotFound);
    case CalendarChangeOutcome::saved:
      break;
  }
  return success({{"message", "Calendar saved"}});
}

Reply delete_calendar(Context& context, RequestContext& request) {
  auto program = program_in_path(context, request);
  if (auto* refused = std::get_if<Reply>(&program)) {
    return std::move(*refused);
  }
  // The id comes from the query string because the DELETE route is declared without a body. A
  // missing and an empty value are both refused before the store is called.
  const auto calendar_id = request.query_value("calendarId");
  if (!calendar_id || calendar_id->empty()) {
    return failure(400, "Calendar is required");
  }
  auto deletion = context.programs.delete_calendar(std::get<ProgramRow>(program).id, *calendar_id);
  if (!deletion) {
    return internal_error(context, "deleting a calendar", deletion.error());
  }
  if (!deletion->deleted) {
    return failure(404, kCalendarNotFound);
  }
  // clearedDefault passes on the store's word on whether the deletion also cleared the program's
  // default calendar.
  return success({{"message", "Calendar deleted"}, {"clearedDefault", deletion->cleared_default}});
}

}  // namespace

std::vector<Route> program_routes(const ProgramRoutesDeps& deps) {
  // The routes outlive this function, so the context is shared: each handler holds its own pointer
  // to it, and it lives until the last of them is gone.
  auto context =
      std::make_shared<Context>(Context{deps, ProgramStore(deps.storage.connection_pool())});
  const std::string base(kBase);
  // Turns a plain function taking a context and a request into a callable that takes only the
  // request, the form the routes store.
  auto handle = [context](Reply (*handler)(Context&, RequestContext&)) {
    return [context, handler](RequestContext& request) { return handler(*context, request); };
  };
  // The GET routes ask for the view permission and the routes that write ask for the manage
  // permission. PATCH, POST and PUT declare a JSON body, which their handlers pass to the form
  // readers.
  return {
      Route{"GET", "/api/project/{organisationId}/{projectId}/tools/program",
            Access::project_member, kViewProgram, false, BodyKind::none, handle(settings_page)},
      Route{"GET", base, Access::project_member, kViewProgram, false, BodyKind::none,
            handle(list_programs)},
      Route{"GET", base + "/{programId}", Access::project_member, kViewProgram, false,
            BodyKind::none, handle(read_program)},
      Route{"PATCH", base + "/{programId}", Access::project_member, kManageProgram, false,
            BodyKind::json, handle(update_settings)},
      Route{"POST", base + "/{programId}/calendars", Access::project_member, kManageProgram, false,
            BodyKind::json, handle(create_calendar)},
      Route{"PUT", base + "/{programId}/calendars", Access::project_member, kManageProgram, false,
            BodyKind::json, handle(update_calendar)},
      Route{"DELETE", base + "/{programId}/calendars", Access::project_member, kManageProgram,
            false, BodyKind::none, handle(delete_calendar)},
  };
}

}  // namespace ostrel::service
