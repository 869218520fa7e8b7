/*
 * Builds a sample construction program with two calendars, holiday exceptions, tasks and
 * dependencies, and hands it to the demo writer. demo_program fills the closed days first, because
 * ProgramBuilder dates each task the moment it is added, from predecessors that are already dated.
 * Tasks and summaries refer to one another by index in the builder's list, so a predecessor or
 * parent must be added before whatever names it. finish() then rolls dates and progress up to the
 * summaries and copies everything into the model, so it has to be the last call on the builder.
 */
#include "program/demo_program.hpp"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string_view>
#include <vector>

#include "core/clock.hpp"
#include "core/random_ids.hpp"
#include "demo/demo_steps.hpp"
#include "program/australian_holidays.hpp"
#include "program/civil_dates.hpp"

namespace ostrel::service {

namespace {

enum class Crew { standard, six_day };

// One incoming dependency. The type is read as fs, ss or ff, and anything else is treated as sf.
// The lag counts working days and may be negative, which lets tasks overlap.
struct Link {
  int from;  // index of the predecessor
  std::string_view type = "fs";
  int lag = 0;
};

// Working days of one calendar: its weekdays and the non-working exceptions.
struct WorkingDays {
  // Numbered as weekday() answers them, with 0 for Sunday, so {1, 2, 3, 4, 5} is Monday to Friday.
  std::set<int> weekdays;
  std::set<CivilDay> closed;

  bool works(CivilDay day) const { return weekdays.count(weekday(day)) > 0 && !closed.count(day); }

  // Moved by n working days (backwards when negative); every loop is bounded.
  CivilDay add(CivilDay day, int n) const {
    // The given day is not counted, and n = 0 returns it unchanged even when it is closed. On a
    // five-day week Friday plus 1 is Monday. The guard ends the walk after 10000 calendar days
    // when too few working days turn up, for example with no weekdays set.
    const int step = n < 0 ? -1 : 1;
    for (int counted = 0, guard = 0; counted < std::abs(n) && guard < 10000; ++guard) {
      day += step;
      if (works(day)) {
        ++counted;
      }
    }
    return day;
  }
  // A day that already works comes back unchanged.
  CivilDay next_working(CivilDay day) const {
    for (int guard = 0; !works(day) && guard < 10000; ++guard) {
      ++day;
    }
    return day;
  }
  CivilDay finish_from_start(CivilDay start, int duration) const {
    // A milestone has no length, so it ends on the day it starts.
    if (duration <= 0) {
      return start;
    }
    // The first day is part of the duration, hence the minus one: three days from a Friday end on
    // Tuesday in a five-day week.
    return add(next_working(start), duration - 1);
  }
  CivilDay start_from_finish(CivilDay finish, int duration) const {
    if (duration <= 0) {
      return finish;
    }
    // A closed finish first moves back to a working day. The duration is then counted backwards
    // with the finish included, so three days ending on Tuesday start on Friday in a five-day
    // week.
    for (int guard = 0; !works(finish) && guard < 10000; ++guard) {
      --finish;
    }
    return add(finish, -(duration - 1));
  }
};

// A row under construction, with its place in the tree and its dates as numbers. parent is an
// index into the builder's list, or -1 at the top level. A summary's dates stay 0 until finish()
// fills them, so links must start from tasks and not from summaries.
struct Draft {
  TaskRow row;
  int parent = -1;
  bool summary = false;
  CivilDay start = 0;
  CivilDay finish = 0;
};

// Collects drafts in the order they are added and does not remove or reorder them, which keeps the
// returned indexes valid. Set the program id and the time before the first summary or task, since
// fresh() copies both into each row.
class ProgramBuilder {
 public:
  ProgramBuilder(const DemoProgramInput& input, CivilDay start, const WorkingDays& standard,
                 const WorkingDays& six_day, std::string standard_id, std::string six_day_id)
      : input_(input),
        start_(start),
        standard_(standard),
        six_day_(six_day),
        standard_id_(std::move(standard_id)),
        six_day_id_(std::move(six_day_id)) {}

  int summary(std::string_view name, int parent = -1) {
    Draft draft = fresh(name, parent);
    draft.summary = true;
    draft.row.duration = 0;
    return keep(std::move(draft));
  }

  // A leaf scheduled at once: its predecessors are always made before it.
  int task(std::string_view name, int parent, int duration, std::vector<Link> links,
           Crew crew = Crew::standard, std::string_view trade = {}) {
    Draft draft = fresh(name, parent);
    draft.row.duration = duration;
    draft.row.is_estimated = false;
    if (crew == Crew::six_day) {
      // Only six-day tasks name a calendar. The program's default calendar is the standard one,
      // whose days date the other tasks.
      draft.row.calendar_id = six_day_id_;
    }
    if (!trade.empty()) {
      const auto found = input_.trades.find(std::string(trade));
      // A trade with no company in the input is not an error; the task just gets no resource here.
      if (found != input_.trades.end()) {
        draft.row.resources = nlohmann::json::array(
            {{{"organisationId", found->second.first}, {"name", found->second.second}}});
      }
    }
    // Lags and durations run on this task's own calendar, whatever the predecessor used: a
    // five-day task ending on Friday lets a six-day one start on Saturday.
    const WorkingDays& days = crew == Crew::six_day ? six_day_ : standard_;
    // The program start is the floor, so even a negative lag cannot pull a task before it.
    CivilDay start = start_;
    std::optional<CivilDay> finish_bound;
    // fresh() has not added the draft to the list, so the present size is the index keep() will
    // give it.
    const int index = static_cast<int>(drafts_.size());
    for (const Link& link : links) {
      const Draft& from = drafts_.at(static_cast<std::size_t>(link.from));
      if (link.type == "fs") {
        // One working day past the finish, then the lag. After a Friday finish on a five-day week,
        // lag 0 gives Monday and lag -2 gives Thursday, so the two tasks share two days.
        start = std::max(start, days.add(days.add(from.finish, 1), link.lag));
      } else if (link.type == "ss") {
        start = std::max(start, days.add(from.start, link.lag));
      } else {
        // The remaining types limit the finish and not the start, so they are gathered apart and
        // the latest bound wins.
        const CivilDay bound = days.add(link.type == "ff" ? from.finish : from.start, link.lag);
        finish_bound = finish_bound ? std::max(*finish_bound, bound) : bound;
      }
      DependencyRow dependency;
      dependency.id = random_id();
      dependency.program_id = program_id_;
      dependency.from_task_id = from.row.id;
      dependency.to_task_id = "";  // named once the task has its id (below)
      dependency.type = std::string(link.type);
      dependency.lag_days = link.lag;
      dependency.created_at = now_;
      pending_.push_back({std::move(dependency), index});
    }
    if (finish_bound) {
      // The bound is the earliest finish allowed. Counting the duration back turns it into a
      // start, which can only push the task later than the other links already did.
      start = std::max(start, days.start_from_finish(*finish_bound, duration));
    }
    // The program start may itself be a closed day; without this step an unlinked task, milestones
    // included, could begin on a holiday.
    draft.start = days.next_working(start);
    draft.finish = days.finish_from_start(draft.start, duration);
    return keep(std::move(draft));
  }

  void set_program_id(std::string id) { program_id_ = std::move(id); }
  void set_now(std::string now) { now_ = std::move(now); }
  // The reference holds only until the next summary() or task(), which can move the list's
  // storage.
  Draft& at(int index) { return drafts_.at(static_cast<std::size_t>(index)); }

  // The rows: summaries span their children, progress follows `today`.
  void finish(ProgramModel& model, CivilDay today) {
    // Descendants come after their summary, so walking backwards rolls each summary up
    // before its own parent reads it.
    std::vector<bool> dated(drafts_.size(), false);
    for (std::size_t i = drafts_.size(); i-- > 0;) {
      Draft& draft = drafts_[i];
      if (!draft.summary) {
        // Tasks got their dates in task(). A summary counts as dated once a child has reached it,
        // so one without children passes nothing up.
        dated[i] = true;
      }
      if (draft.parent < 0 || !dated[i]) {
        continue;
      }
      const auto p = static_cast<std::size_t>(draft.parent);
      Draft& parent = drafts_[p];
      // The first child replaces the initial zeros. Taking the minimum with them would start the
      // summary on 1970-01-01.
      parent.start = dated[p] ? std::min(parent.start, draft.start) : draft.start;
      parent.finish = dated[p] ? std::max(parent.finish, draft.finish) : draft.finish;
      dated[p] = true;
    }
    for (Draft& draft : drafts_) {
      draft.row.start_date = civil_text(draft.start);
      draft.row.finish_date = civil_text(draft.finish);
      if (draft.summary) {
        int working = 0;
        for (CivilDay d = draft.start; d <= draft.finish && working < 10000; ++d) {
          // Counted on the standard calendar even when the children work six days: a span from
          // Monday to Saturday without holidays has duration 5.
          working += standard_.works(d) ? 1 : 0;
        }
        draft.row.duration = working;
      } else {
        // Span is in calendar days with both ends included, whereas done leaves today out. A task
        // that starts today is therefore at 0.
        const long span = draft.finish - draft.start + 1;
        const long done = today - draft.start;
        // Rounded down to steps of 5: 5 of 12 days is 41, kept as 40. Only a finish before today
        // gives 100; on the last day of a 40-day span, 97 becomes 95.
        draft.row.completion_percent =
            draft.finish < today ? 100
            : done <= 0          ? 0
                                 : static_cast<int>(std::min<long>(95, done * 100 / span / 5 * 5));
      }
    }
    // A summary's progress is its children's, weighted by duration.
    for (std::size_t i = drafts_.size(); i-- > 0;) {
      if (!drafts_[i].summary) {
        continue;
      }
      long weight = 0;
      long done = 0;
      // Children sit after their parent in the list. As the outer loop runs backwards, a nested
      // summary already has its own percentage when it is read here.
      for (std::size_t j = i + 1; j < drafts_.size(); ++j) {
        if (drafts_[j].parent == static_cast<int>(i)) {
          // A milestone weighs 1 and not 0, so it still counts: nine days at 100 and a milestone
          // at 0 give 900 / 10 = 90.
          const long w = std::max(1, drafts_[j].row.duration);
          weight += w;
          done += w * drafts_[j].row.completion_percent;
        }
      }
      drafts_[i].row.completion_percent = weight > 0 ? static_cast<int>(done / weight) : 0;
    }
    for (const Draft& draft : drafts_) {
      model.tasks.push_back(draft.row);
    }
    for (auto& [dependency, to] : pending_) {
      // The index kept by task() becomes a row id here. The dependencies are then moved out, so
      // finish() can run only once per builder.
      dependency.to_task_id = drafts_.at(static_cast<std::size_t>(to)).row.id;
      model.dependencies.push_back(std::move(dependency));
    }
  }

 private:
  Draft fresh(std::string_view name, int parent) {
    Draft draft;
    draft.row.id = random_id();
    draft.row.program_id = program_id_;
    draft.row.name = std::string(name);
    draft.parent = parent;
    draft.row.created_at = now_;
    draft.row.updated_at = now_;
    int siblings = 0;
    // Counting the siblings already added gives a position from 0 under the parent. Top-level
    // drafts share parent -1 and are counted together.
    for (const Draft& other : drafts_) {
      siblings += other.parent == parent ? 1 : 0;
    }
    draft.row.sort_order = std::to_string(siblings);
    if (parent >= 0) {
      const Draft& above = drafts_.at(static_cast<std::size_t>(parent));
      draft.row.parent_id = above.row.id;
      draft.row.outline_level = above.row.outline_level + 1;
    }
    return draft;
  }

  int keep(Draft draft) {
    drafts_.push_back(std::move(draft));
    return static_cast<int>(drafts_.size()) - 1;
  }

  // Held by reference, as are the two calendars below, so all three must outlive the builder.
  const DemoProgramInput& input_;
  CivilDay start_;
  const WorkingDays& standard_;
  const WorkingDays& six_day_;
  std::string standard_id_;
  std::string six_day_id_;
  std::string program_id_;
  std::string now_;
  std::vector<Draft> drafts_;
  // Each dependency with the index of the task it leads to.
  std::vector<std::pair<DependencyRow, int>> pending_;
};

// One residential floor: its structure, services, facade and fit-out. Answers the index of its
// concrete pour, which the floor above waits for.
int build_floor(ProgramBuilder& b, int parent, int number, int pour_below, int strip_below,
                std::vector<int>& handovers) {
  const std::string label = "Level " + std::to_string(number);
  const int level = b.summary(label, parent);

  // All four groups are added before any task, so their order under the level is fixed here. The
  // tasks below are added in the order their links need, which jumps between groups.
  const int structure = b.summary("Structure", level);
  const int services = b.summary("Services rough-in", level);
  const int facade = b.summary("Facade", level);
  const int fitout = b.summary("Fit-out", level);
  // A pour on Monday lets the columns start on Wednesday: Tuesday is the next working day and the
  // lag adds one more.
  const int columns = b.task("Columns and core walls", structure, 3, {{pour_below, "fs", 1}},
                             Crew::six_day, "Concrete");
  const int formwork =
      b.task("Formwork and edge protection", structure, 3,
             {{columns, "ss", 1}, {strip_below, "fs", 0}}, Crew::six_day, "Concrete");
  // Lag -1 starts this on the formwork's last day.
  const int reinforcement = b.task("Reinforcement and post-tensioning cables", structure, 3,
                                   {{formwork, "fs", -1}}, Crew::six_day, "Concrete");
  const int pour = b.task("Slab concrete pour", structure, 1, {{reinforcement, "fs", 0}},
                          Crew::six_day, "Concrete");
  // Stressing and strip must stay the two tasks added right after the pour, because demo_program
  // finds the strip at the pour's index plus 2. The lag leaves three clear working days: a pour on
  // Monday puts stressing on Friday.
  const int stressing =
      b.task("Post-tension stressing", structure, 1, {{pour, "fs", 3}}, Crew::six_day, "Concrete");
  const int strip = b.task("Strip formwork and back-prop", structure, 2, {{stressing, "fs", 0}},
                           Crew::six_day, "Concrete");

  const int glazing = b.task("Window frames and glazing", facade, 6, {{strip, "fs", 8}});
  b.task("Balcony balustrades", facade, 3, {{glazing, "ss", 3}}, Crew::standard,
         "Structural Steel");
  b.task("External cladding panels", facade, 5, {{glazing, "fs", -2}});

  // Added ahead of the services tasks because they link to it, although its group comes after
  // theirs.
  const int framing = b.task("Wall framing", fitout, 5, {{strip, "fs", 10}});

  const int hydraulic =
      b.task("Hydraulic rough-in", services, 4, {{framing, "ss", 2}}, Crew::standard, "Hydraulic");
  const int electrical = b.task("Electrical rough-in", services, 4, {{framing, "ss", 2}},
                                Crew::standard, "Electrical");
  const int mechanical = b.task("Mechanical ductwork", services, 4, {{framing, "ss", 1}});
  const int sprinklers = b.task("Fire sprinkler pipework", services, 3, {{hydraulic, "ss", 2}},
                                Crew::standard, "Hydraulic");

  // The latest finish decides. With framing starting on day 0, hydraulic runs on days 2 to 5 and
  // sprinklers on days 4 to 6, so insulation starts on day 7.
  const int insulation = b.task(
      "Insulation", fitout, 2,
      {{electrical, "fs", 0}, {hydraulic, "fs", 0}, {mechanical, "fs", 0}, {sprinklers, "fs", 0}});
  const int sheeting = b.task("Plasterboard sheeting", fitout, 6, {{insulation, "ss", 1}});
  // Two links to one task bind both ends. With sheeting on days 0 to 5, the ss link allows day 2;
  // the ff link needs a finish on day 6, which for five days also means a start on day 2.
  const int setting =
      b.task("Setting and sanding", fitout, 5, {{sheeting, "ss", 2}, {sheeting, "ff", 1}});
  const int waterproofing = b.task("Waterproofing wet areas", fitout, 3, {{setting, "fs", 0}});
  const int tiling = b.task("Wall and floor tiling", fitout, 8, {{waterproofing, "fs", 2}});
  const int joinery = b.task("Kitchen and vanity joinery", fitout, 5, {{tiling, "fs", -2}});
  const int painting = b.task("Painting", fitout, 8, {{joinery, "ss", 1}, {setting, "fs", 0}});
  const int floors = b.task("Floor coverings", fitout, 4, {{painting, "fs", 0}});
  const int electrical_fix =
      b.task("Electrical fit-off", fitout, 3, {{painting, "ss", 3}}, Crew::standard, "Electrical");
  const int hydraulic_fix =
      b.task("Hydraulic fit-off", fitout, 3, {{tiling, "fs", 0}}, Crew::standard, "Hydraulic");
  const int appliances = b.task("Appliances", fitout, 2, {{joinery, "fs", 0}});
  // The floor coverings set this date: if painting starts on day 0 they take days 8 to 11, while
  // the electrical fit-off is done on day 5.
  const int clean = b.task("Apartment clean", fitout, 2,
                           {{floors, "fs", 0},
                            {electrical_fix, "ff", 1},
                            {hydraulic_fix, "fs", 0},
                            {appliances, "fs", 0}});
  // Collected for the defects inspection, which waits for every level.
  handovers.push_back(b.task(label + " handover inspection", fitout, 0, {{clean, "fs", 0}}));
  return pour;
}

}  // namespace

ProgramModel demo_program(const DemoProgramInput& input) {
  // An unreadable start falls back to 1970-01-01, and an unreadable today falls back to the start.
  // The program row still keeps both texts as given.
  const CivilDay start = parse_civil_day(input.start_date).value_or(0);
  const CivilDay today = parse_civil_day(input.today).value_or(start);
  const std::string now = now_iso();

  ProgramModel model;
  model.program.id = random_id();
  model.program.project_id = input.project_id;
  model.program.name = "Main Works Program";
  model.program.description =
      "Construction program from site possession to practical completion: early works, "
      "basement, eight residential levels, roof, services commissioning and external works.";
  model.program.project_start_date = input.start_date;
  model.program.status_date = input.today;
  model.program.created_by = input.created_by;
  model.program.created_at = now;
  model.program.updated_at = now;

  CalendarRow standard;
  standard.id = random_id();
  standard.program_id = model.program.id;
  standard.name = "Standard 5-Day";
  standard.created_at = now;
  // The copy carries over the program id and creation time. The id must then be replaced, or both
  // calendars would share one.
  CalendarRow six_day = standard;
  six_day.id = random_id();
  six_day.name = "6-Day Week";
  // Must agree with the six-day set below, from which the dates are computed.
  six_day.pattern.working_days = {1, 2, 3, 4, 5, 6};
  // These are copies, so a change to either calendar after this line would not reach the model.
  model.calendars = {standard, six_day};
  model.program.default_calendar_id = standard.id;

  WorkingDays five{{1, 2, 3, 4, 5}, {}};
  WorkingDays six{{1, 2, 3, 4, 5, 6}, {}};
  // The year before is needed because its Christmas shutdown runs into January of the start year.
  // After the last year's shutdown only the weekly days off are closed.
  const int first_year = year_of(start) - 1;
  const int last_year = year_of(start) + 3;
  for (int year = first_year; year <= last_year; ++year) {
    std::vector<SiteHoliday> days = nsw_public_holidays(year);
    days.push_back(christmas_shutdown(year));
    for (const SiteHoliday& holiday : days) {
      // Each holiday gives one exception row per calendar, so Christmas Day has its own rows as
      // well as those of the shutdown around it. The closed days are sets, where such overlaps
      // merge.
      for (const CalendarRow* calendar : {&standard, &six_day}) {
        model.exceptions.push_back({random_id(), calendar->id, civil_text(holiday.first),
                                    civil_text(holiday.last), holiday.name, true});
      }
      for (CivilDay d = holiday.first; d <= holiday.last; ++d) {
        five.closed.insert(d);
        six.closed.insert(d);
      }
    }
  }

  // The closed days must be complete by now: the builder refers to these two sets and dates each
  // task as it is added.
  ProgramBuilder b(input, start, five, six, standard.id, six_day.id);
  b.set_program_id(model.program.id);
  b.set_now(now);

  const int prelims = b.summary("Preliminaries and site establishment");
  // Without links it falls on the first working day on or after the program start.
  const int possession = b.task("Site possession", prelims, 0, {});
  const int dilapidation =
      b.task("Dilapidation surveys of neighbouring buildings", prelims, 3, {{possession, "ss", 0}});
  const int setout = b.task("Survey set-out", prelims, 2, {{possession, "fs", 0}});
  const int hoarding = b.task("Hoarding and site fencing", prelims, 5, {{possession, "fs", 0}},
                              Crew::standard, "Scaffolding");
  const int sheds = b.task("Site sheds and amenities", prelims, 4, {{hoarding, "ss", 2}});
  const int temporary_power = b.task("Temporary site power and water", prelims, 3,
                                     {{sheds, "fs", 0}}, Crew::standard, "Electrical");
  b.task("Traffic management plan approved", prelims, 0, {{setout, "fs", 0}});

  const int earthworks = b.summary("Demolition and bulk excavation");
  const int demolition = b.task("Demolish existing warehouse", earthworks, 15,
                                {{hoarding, "fs", 0}, {dilapidation, "fs", 0}}, Crew::six_day);
  const int contamination =
      b.task("Remove contaminated fill", earthworks, 8, {{demolition, "fs", 0}}, Crew::six_day);
  const int shoring = b.task("Shoring wall: soldier piles", earthworks, 12,
                             {{demolition, "fs", -3}}, Crew::six_day, "Concrete");
  // Here the contaminated fill decides. If demolition ends on day 0, shoring starts on day -2 and
  // would allow day 3, but the fill is removed on days 1 to 8, so excavation starts on day 9.
  const int excavation_b1 = b.task("Bulk excavation to Basement 1", earthworks, 15,
                                   {{shoring, "ss", 5}, {contamination, "fs", 0}}, Crew::six_day);
  const int anchors_1 =
      b.task("Ground anchors, stage 1", earthworks, 6, {{excavation_b1, "ss", 5}}, Crew::six_day);
  const int excavation_b2 = b.task("Bulk excavation to Basement 2", earthworks, 12,
                                   {{excavation_b1, "fs", 0}, {anchors_1, "fs", 0}}, Crew::six_day);
  const int anchors_2 =
      b.task("Ground anchors, stage 2", earthworks, 5, {{excavation_b2, "ss", 4}}, Crew::six_day);
  const int dewatering = b.task("Dewatering", earthworks, 60, {{excavation_b1, "ss", 0}});
  const int detailed = b.task("Detailed excavation: pile caps and lift pits", earthworks, 6,
                              {{excavation_b2, "fs", 0}, {anchors_2, "fs", 0}}, Crew::six_day);

  const int piling = b.summary("Piling");
  const int rig_in = b.task("Piling rig mobilisation", piling, 2, {{excavation_b2, "fs", -2}});
  const int piles_a =
      b.task("CFA piles, grid A to D", piling, 10, {{rig_in, "fs", 0}}, Crew::six_day, "Concrete");
  const int piles_e =
      b.task("CFA piles, grid E to H", piling, 10, {{piles_a, "fs", 0}}, Crew::six_day, "Concrete");
  const int pile_tests = b.task("Pile integrity testing", piling, 3, {{piles_e, "fs", 0}});
  b.task("Piling rig demobilisation", piling, 1, {{piles_e, "fs", 0}});

  const int basement = b.summary("Basement");
  const int b2 = b.summary("Basement 2", basement);
  const int caps = b.task("Pile caps and footings", b2, 8,
                          {{pile_tests, "fs", 0}, {detailed, "fs", 0}}, Crew::six_day, "Concrete");
  const int crane = b.task("Tower crane installation", b2, 5, {{caps, "ss", 3}});
  const int lift_pit =
      b.task("Lift pit and sump", b2, 5, {{caps, "ss", 3}}, Crew::six_day, "Concrete");
  const int drainage =
      b.task("Under-slab drainage", b2, 4, {{caps, "fs", 0}}, Crew::standard, "Hydraulic");
  const int membrane = b.task("Under-slab waterproofing membrane", b2, 3, {{drainage, "fs", 0}});
  const int slab_b2 = b.task("Slab on ground: reinforcement and pour", b2, 6,
                             {{membrane, "fs", 0}, {lift_pit, "fs", 0}}, Crew::six_day, "Concrete");
  const int walls_b2 = b.task("Basement 2 walls and columns", b2, 10,
                              {{slab_b2, "fs", 0}, {crane, "fs", 0}}, Crew::six_day, "Concrete");
  const int b1 = b.summary("Basement 1", basement);
  const int form_b1 =
      b.task("Basement 1 formwork", b1, 6, {{walls_b2, "fs", -2}}, Crew::six_day, "Concrete");
  const int reo_b1 =
      b.task("Basement 1 reinforcement", b1, 5, {{form_b1, "ss", 3}}, Crew::six_day, "Concrete");
  const int pour_b1 =
      b.task("Basement 1 slab pour", b1, 1, {{reo_b1, "fs", 0}}, Crew::six_day, "Concrete");
  const int walls_b1 = b.task("Basement 1 walls and columns", b1, 8, {{pour_b1, "fs", 1}},
                              Crew::six_day, "Concrete");
  const int tanking = b.task("Basement wall tanking", b1, 6, {{walls_b1, "fs", 0}});
  b.task("Backfill behind basement walls", b1, 4, {{tanking, "fs", 0}}, Crew::six_day);
  // Dated by whichever ends later, the 60 days of dewatering or the tanking.
  b.task("Dewatering switched off", b1, 0, {{dewatering, "fs", 0}, {tanking, "fs", 0}});
  b.task("Basement car park services", b1, 10, {{walls_b1, "fs", 10}}, Crew::standard,
         "Electrical");

  const int ground = b.summary("Ground floor retail");
  const int form_gf = b.task("Transfer slab formwork", ground, 8, {{walls_b1, "fs", -2}},
                             Crew::six_day, "Concrete");
  const int reo_gf = b.task("Transfer slab reinforcement", ground, 6, {{form_gf, "ss", 4}},
                            Crew::six_day, "Concrete");
  const int pour_gf =
      b.task("Transfer slab pour", ground, 1, {{reo_gf, "fs", 0}}, Crew::six_day, "Concrete");
  const int strip_gf = b.task("Transfer slab stressing and stripping", ground, 3,
                              {{pour_gf, "fs", 3}}, Crew::six_day, "Concrete");
  const int steel_gf = b.task("Retail awning steelwork", ground, 5, {{strip_gf, "fs", 5}},
                              Crew::standard, "Structural Steel");
  const int shopfronts = b.task("Shopfronts and glazing", ground, 8, {{steel_gf, "fs", 0}});
  const int retail_services = b.task("Retail services rough-in", ground, 8, {{strip_gf, "fs", 10}},
                                     Crew::standard, "Electrical");
  const int lobby = b.task("Residential lobby fit-out", ground, 15,
                           {{retail_services, "fs", 0}, {shopfronts, "ss", 2}});
  b.task("Retail tenancies handed to tenants (cold shell)", ground, 0,
         {{shopfronts, "fs", 0}, {retail_services, "fs", 0}});

  const int tower = b.summary("Residential levels");
  const int scaffold = b.task("Perimeter scaffold, progressive", tower, 40, {{strip_gf, "ss", 0}},
                              Crew::six_day, "Scaffolding");
  std::vector<int> handovers;  // each level's handover inspection
  // The transfer slab stands as the floor below Level 1: its pour releases the columns and its
  // strip releases the formwork.
  int pour_below = pour_gf;
  int strip_below = strip_gf;
  for (int level = 1; level <= 8; ++level) {
    // The call reads the old values of both indexes before pour_below moves up a level. After the
    // last pass it is Level 8's pour, which the roof slab waits for.
    pour_below = build_floor(b, tower, level, pour_below, strip_below, handovers);
    // The strip of the floor just made is two tasks after its pour.
    strip_below = pour_below + 2;
  }

  const int roof = b.summary("Roof");
  const int roof_slab = b.task("Roof slab and lift overrun", roof, 8, {{pour_below, "fs", 1}},
                               Crew::six_day, "Concrete");
  const int roof_membrane = b.task("Roof waterproofing membrane", roof, 5, {{roof_slab, "fs", 10}});
  const int plant_platform = b.task("Roof plant platform steelwork", roof, 4,
                                    {{roof_slab, "fs", 5}}, Crew::standard, "Structural Steel");
  // Counting standard days after the slab, the platform takes days 6 to 9 and the membrane starts
  // on day 11, so its ss link sets the plant's start to day 13.
  const int roof_plant = b.task("Mechanical plant installation", roof, 6,
                                {{plant_platform, "fs", 0}, {roof_membrane, "ss", 2}});
  b.task("Roof topping out", roof, 0, {{roof_slab, "fs", 0}});

  const int commissioning = b.summary("Lifts and services commissioning");
  const int lift_a = b.task("Lift A rails and car", commissioning, 20, {{roof_slab, "fs", 5}});
  const int lift_b = b.task("Lift B rails and car", commissioning, 20, {{lift_a, "ss", 5}});
  const int switchboard = b.task("Energise main switchboard", commissioning, 2,
                                 {{roof_plant, "fs", 0}}, Crew::standard, "Electrical");
  // The sf link ties this finish to the switchboard's start. If energising starts on Monday, the
  // removal may not finish before Tuesday, so its two days can start on Monday.
  b.task("Remove temporary site power", commissioning, 2,
         {{switchboard, "sf", 1}, {temporary_power, "fs", 0}}, Crew::standard, "Electrical");
  const int lift_tests = b.task("Lift commissioning and registration", commissioning, 5,
                                {{lift_a, "fs", 0}, {lift_b, "fs", 0}, {switchboard, "fs", 0}});
  const int fire_tests = b.task("Fire services testing", commissioning, 5, {{switchboard, "fs", 2}},
                                Crew::standard, "Hydraulic");
  const int mech_tests = b.task("Mechanical commissioning and balancing", commissioning, 6,
                                {{roof_plant, "fs", 0}, {switchboard, "fs", 0}});
  // With the mechanical tests on days 0 to 5, the ff link needs a finish on day 6, so these four
  // days start on day 3.
  const int bms = b.task("Building management system", commissioning, 4, {{mech_tests, "ff", 1}},
                         Crew::standard, "Electrical");

  const int externals = b.summary("External works and landscaping");
  const int strike =
      b.task("Scaffold strike", externals, 10, {{scaffold, "fs", 0}, {roof_membrane, "fs", 0}},
             Crew::standard, "Scaffolding");
  const int driveway = b.task("Driveway and crossover", externals, 8, {{strike, "fs", 0}});
  const int walk = b.task("Public foreshore walk", externals, 20, {{strike, "ss", 5}});
  const int landscape = b.task("Landscaping and planting", externals, 12, {{walk, "ss", 8}});
  const int footpath =
      b.task("Council footpath reinstatement", externals, 5, {{driveway, "fs", 0}});

  const int completion = b.summary("Completion and handover");
  // A link given only an index is fs with no lag.
  std::vector<Link> ready = {{lift_tests}, {fire_tests}, {bms}, {lobby}};
  for (const int handover : handovers) {
    ready.push_back({handover});
  }
  const int defects = b.task("Builder's defects inspection", completion, 10, std::move(ready));
  const int fire_certificate =
      b.task("Fire safety certificate", completion, 3, {{fire_tests, "fs", 0}});
  // The ss link lets this start three working days into the ten-day defects inspection, while the
  // other three tasks must be finished.
  const int occupation = b.task(
      "Occupation certificate", completion, 10,
      {{fire_certificate, "fs", 0}, {defects, "ss", 3}, {footpath, "fs", 0}, {landscape, "fs", 0}});
  const int practical = b.task("Practical completion", completion, 0, {{occupation, "fs", 0}});
  // Calendar days from the start, not working days, and the scheduled dates do not depend on it.
  // task() takes no deadline, so it is set on the draft, before finish() copies the rows.
  b.at(practical).row.deadline = civil_text(start + 545);
  b.task("Handover to owners corporation", completion, 5, {{practical, "fs", 0}});

  b.finish(model, today);
  return model;
}

Result<void> seed_demo_program(DemoContext& context) {
  DemoProgramInput input;
  input.project_id = context.project_id;
  input.today = context.today;
  const CivilDay today = parse_civil_day(context.today).value_or(0);
  // Starting 90 calendar days back puts today inside the program, so that finish() shows progress
  // on the early tasks.
  input.start_date = civil_text(today - 90);  // the demo project's start
  input.created_by = context.user.id;
  for (const Organisation& company : context.directory_companies) {
    // The discipline has to match the trade names passed to task(), such as "Concrete". A later
    // company with the same discipline replaces an earlier one.
    input.trades[company.discipline] = {company.id, company.name};
  }
  return context.writer.create_program(demo_program(input));
}

}  // namespace ostrel::service
