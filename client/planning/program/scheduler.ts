// The program's critical-path scheduler: a pure function from tasks, dependencies and calendars to
// early and late dates, float, critical flags and warnings, plus the tasks whose stored dates move.
//
// Large programs are the normal case, so the passes work on task positions and day numbers in typed
// arrays, with dependencies gathered per task once; text dates are read at the start and written at
// the end only. The calendar arithmetic is handed in as a factory so tests can run the very same
// passes over the plain day-stepping rules and compare.

import { formatDay, localToday, parseDay, type DayNumber } from './dates';
import { indexedCalendar } from './calendar-index';
import type {
  Calendar,
  CalendarException,
  ConstraintType,
  Dependency,
  DependencyType,
  ScheduleWarning,
  Task,
  TaskScheduleResult
} from './model';
import { calendarRules, type CalendarFactory, type WorkCalendar } from './working-calendar';

export type SchedulableTask = Pick<
  Task,
  'id' | 'parentId' | 'duration' | 'startDate' | 'finishDate' | 'schedulingMode' | 'constraintType' | 'constraintDate' | 'calendarId'
>;
export type ScheduleDependency = Pick<Dependency, 'fromTaskId' | 'toTaskId' | 'type' | 'lagDays'>;
export type ScheduleCalendar = Pick<Calendar, 'id' | 'workingPattern'>;
export type ScheduleException = Pick<CalendarException, 'calendarId' | 'startDate' | 'endDate' | 'isNonWorking'>;

export interface ScheduleInput<T extends SchedulableTask = Task> {
  tasks: readonly T[];
  dependencies: readonly ScheduleDependency[];
  calendars: readonly ScheduleCalendar[];
  exceptions: readonly ScheduleException[];
  projectStartDate: string | null;
  defaultCalendarId: string | null;
  criticalPathThreshold: number;
}

export interface ScheduleOptions {
  /** The working-day arithmetic; the indexed calendar unless a test says otherwise. */
  calendarFactory?: CalendarFactory;
  /** "YYYY-MM-DD" taken as today when the program has no start date; the local date by default. */
  today?: string;
}

/**
 * The results by task id. A read-only map over the run's own id index and a list of results, so a
 * large program does not pay for a second map of every id.
 */
export class ScheduleResults implements ReadonlyMap<string, TaskScheduleResult> {
  readonly #indexById: ReadonlyMap<string, number>;
  readonly #results: readonly TaskScheduleResult[];

  constructor(indexById: ReadonlyMap<string, number>, results: readonly TaskScheduleResult[]) {
    this.#indexById = indexById;
    this.#results = results;
  }

  get size(): number {
    return this.#indexById.size;
  }

  get(id: string): TaskScheduleResult | undefined {
    const index = this.#indexById.get(id);
    return index === undefined ? undefined : this.#results[index];
  }

  has(id: string): boolean {
    return this.#indexById.has(id);
  }

  *entries(): MapIterator<[string, TaskScheduleResult]> {
    for (const [id, index] of this.#indexById) yield [id, this.#results[index]];
  }

  keys(): MapIterator<string> {
    return this.#indexById.keys();
  }

  *values(): MapIterator<TaskScheduleResult> {
    for (const index of this.#indexById.values()) yield this.#results[index];
  }

  forEach(callback: (value: TaskScheduleResult, key: string, map: ReadonlyMap<string, TaskScheduleResult>) => void, thisArg?: unknown): void {
    for (const [id, index] of this.#indexById) callback.call(thisArg, this.#results[index], id, this);
  }

  [Symbol.iterator](): MapIterator<[string, TaskScheduleResult]> {
    return this.entries();
  }
}

/** New stored dates for one task. */
export interface ScheduledDates {
  id: string;
  startDate: string;
  finishDate: string;
}

export interface ScheduleOutput {
  /** One result per task id. */
  results: ReadonlyMap<string, TaskScheduleResult>;
  warnings: ScheduleWarning[];
  /**
   * The tasks whose stored start or finish moves, in task order. The caller applies them (and does
   * not record them for undo); a task that got no dates is never listed.
   */
  updates: ScheduledDates[];
}

/** The task list with the scheduled dates applied; tasks that did not move keep their objects. */
export function applyScheduledDates<T extends SchedulableTask>(tasks: readonly T[], updates: readonly ScheduledDates[]): T[] {
  if (updates.length === 0) return tasks.slice();
  const byId = new Map(updates.map((update) => [update.id, update]));
  return tasks.map((task) => {
    const update = byId.get(task.id);
    return update ? { ...task, startDate: update.startDate, finishDate: update.finishDate } : task;
  });
}

export const CIRCULAR_DEPENDENCY_WARNING = 'Circular dependency detected in schedule. Some tasks could not be scheduled.';

export const missingPredecessorMessage = (fromTaskId: string) => `Predecessor ${fromTaskId} has no calculated dates`;
export const negativeFloatMessage = (float: number) => `Task has negative float (${float} days) — schedule is infeasible`;
export const startNoLaterThanMessage = (constraint: string, earlyStart: string) =>
  `Start No Later Than ${constraint} conflicts with earliest start ${earlyStart}`;
export const mustStartOnMessage = (constraint: string, earlyStart: string) =>
  `Must Start On ${constraint} conflicts with earliest start ${earlyStart}`;

const FS = 0;
const SS = 1;
const FF = 2;
const SF = 3;
const LINK_CODES: Record<DependencyType, number> = { fs: FS, ss: SS, ff: FF, sf: SF };

const NONE = 0;
const ASAP = 0;
const ALAP = 1;
const SNET = 2;
const SNLT = 3;
const FNET = 4;
const FNLT = 5;
const MSO = 6;
const MFO = 7;
const CONSTRAINT_CODES: Record<ConstraintType, number> = { asap: ASAP, alap: ALAP, snet: SNET, snlt: SNLT, fnet: FNET, fnlt: FNLT, mso: MSO, mfo: MFO };

const wholeNumber = (value: unknown): number => (typeof value === 'number' && Number.isFinite(value) ? Math.trunc(value) : 0);
const dayOrNaN = (text: string | null | undefined): number => parseDay(text) ?? NaN;

/** Edges of one kind (incoming or outgoing) per task, in dependency-list order. */
interface Adjacency {
  start: Int32Array;
  links: Int32Array;
}

function adjacency(taskCount: number, ends: Int32Array, linkCount: number): Adjacency {
  const start = new Int32Array(taskCount + 1);
  for (let link = 0; link < linkCount; link += 1) start[ends[link] + 1] += 1;
  for (let task = 0; task < taskCount; task += 1) start[task + 1] += start[task];
  const fill = start.slice(0, taskCount);
  const links = new Int32Array(linkCount);
  for (let link = 0; link < linkCount; link += 1) links[fill[ends[link]]++] = link;
  return { start, links };
}

/** Writes days as text, each distinct day once: many tasks share dates. */
function dayWriter(...lists: Float64Array[]): (day: number) => string | null {
  let low = Infinity;
  let high = -Infinity;
  for (const list of lists) {
    for (let index = 0; index < list.length; index += 1) {
      const day = list[index];
      if (day < low) low = day;
      if (day > high) high = day;
    }
  }
  if (!(low <= high && high - low < 2_000_000)) return (day) => (Number.isNaN(day) ? null : formatDay(day));
  const written: (string | undefined)[] = new Array(high - low + 1);
  return (day) => {
    if (Number.isNaN(day)) return null;
    return (written[day - low] ??= formatDay(day));
  };
}

export function scheduleProgram<T extends SchedulableTask>(input: ScheduleInput<T>, options: ScheduleOptions = {}): ScheduleOutput {
  const tasks = input.tasks;
  const count = tasks.length;
  if (count === 0) return { results: new ScheduleResults(new Map(), []), warnings: [], updates: [] };

  const warnings: ScheduleWarning[] = [];
  const indexById = new Map<string, number>();
  for (let index = 0; index < count; index += 1) indexById.set(tasks[index].id, index);
  const repeatedIds = indexById.size !== count;
  // A repeated id names its first task (the map keeps first-seen order either way).
  if (repeatedIds) for (let index = count - 1; index >= 0; index -= 1) indexById.set(tasks[index].id, index);

  // Summaries: any task another task names as its parent.
  const isSummary = new Uint8Array(count);
  const parentIndex = new Int32Array(count).fill(-1);
  for (let index = 0; index < count; index += 1) {
    const parentId = tasks[index].parentId;
    if (parentId === null || parentId === undefined) continue;
    const parent = indexById.get(parentId);
    if (parent === undefined || parent === index) continue;
    isSummary[parent] = 1;
    parentIndex[index] = parent;
  }

  // Calendars: a task's own, else the program's default, else the standard week. A calendar id that
  // names no calendar (one deleted since) counts as none.
  const calendarsById = new Map<string, ScheduleCalendar>();
  for (const calendar of input.calendars) calendarsById.set(calendar.id, calendar);
  const exceptionsByCalendar = new Map<string, CalendarException[]>();
  for (const exception of input.exceptions) {
    const list = exceptionsByCalendar.get(exception.calendarId);
    if (list) list.push(exception as CalendarException);
    else exceptionsByCalendar.set(exception.calendarId, [exception as CalendarException]);
  }
  const factory = options.calendarFactory ?? indexedCalendar;
  const defaultKey = input.defaultCalendarId !== null && calendarsById.has(input.defaultCalendarId) ? input.defaultCalendarId : '';
  const built = new Map<string, WorkCalendar>();
  const calendarFor = (key: string): WorkCalendar => {
    let calendar = built.get(key);
    if (!calendar) {
      const stored = key === '' ? undefined : calendarsById.get(key);
      calendar = factory(calendarRules(stored?.workingPattern, stored ? (exceptionsByCalendar.get(key) ?? []) : []));
      built.set(key, calendar);
    }
    return calendar;
  };

  const calendars: WorkCalendar[] = new Array(count);
  const durations = new Int32Array(count);
  const manual = new Uint8Array(count);
  const constraint = new Uint8Array(count);
  const constraintDay = new Float64Array(count);
  const storedStart = new Float64Array(count);
  const storedFinish = new Float64Array(count);
  for (let index = 0; index < count; index += 1) {
    const task = tasks[index];
    storedStart[index] = dayOrNaN(task.startDate);
    storedFinish[index] = dayOrNaN(task.finishDate);
    if (isSummary[index]) continue;
    const own = task.calendarId;
    calendars[index] = calendarFor(own !== null && own !== undefined && calendarsById.has(own) ? own : defaultKey);
    durations[index] = wholeNumber(task.duration);
    manual[index] = task.schedulingMode === 'manual' ? 1 : 0;
    constraint[index] = CONSTRAINT_CODES[task.constraintType] ?? ASAP;
    constraintDay[index] = dayOrNaN(task.constraintDate);
  }

  // Dependencies between two leaves take part; any other is ignored.
  const dependencies = input.dependencies;
  const linkFrom = new Int32Array(dependencies.length);
  const linkTo = new Int32Array(dependencies.length);
  const linkType = new Uint8Array(dependencies.length);
  const linkLag = new Int32Array(dependencies.length);
  let links = 0;
  for (const dependency of dependencies) {
    const from = indexById.get(dependency.fromTaskId);
    const to = indexById.get(dependency.toTaskId);
    if (from === undefined || to === undefined || isSummary[from] || isSummary[to]) continue;
    linkFrom[links] = from;
    linkTo[links] = to;
    linkType[links] = LINK_CODES[dependency.type] ?? FS;
    linkLag[links] = wholeNumber(dependency.lagDays);
    links += 1;
  }
  const outgoing = adjacency(count, linkFrom, links);
  const incoming = adjacency(count, linkTo, links);

  // Topological order: leaves without predecessors in task order, then each successor once its
  // last predecessor has been taken. Leaves left over sit on a cycle or after one.
  const waiting = new Int32Array(count);
  for (let link = 0; link < links; link += 1) waiting[linkTo[link]] += 1;
  const order = new Int32Array(count);
  let leafCount = 0;
  let queued = 0;
  for (let index = 0; index < count; index += 1) {
    if (isSummary[index]) continue;
    leafCount += 1;
    if (waiting[index] === 0) order[queued++] = index;
  }
  for (let taken = 0; taken < queued; taken += 1) {
    const task = order[taken];
    for (let at = outgoing.start[task]; at < outgoing.start[task + 1]; at += 1) {
      const successor = linkTo[outgoing.links[at]];
      waiting[successor] -= 1;
      if (waiting[successor] === 0) order[queued++] = successor;
    }
  }
  const scheduledCount = queued;
  if (scheduledCount < leafCount) warnings.push({ taskId: null, type: 'constraint_conflict', message: CIRCULAR_DEPENDENCY_WARNING });

  const projectStart = parseDay(input.projectStartDate) ?? parseDay(options.today ?? localToday()) ?? 0;

  const earlyStart = new Float64Array(count).fill(NaN);
  const earlyFinish = new Float64Array(count).fill(NaN);
  const lateStart = new Float64Array(count).fill(NaN);
  const lateFinish = new Float64Array(count).fill(NaN);
  const conflict: (string | null)[] = new Array(count).fill(null);
  const conflictWarning = (index: number, message: string) => {
    warnings.push({ taskId: tasks[index].id, type: 'constraint_conflict', message });
    if (conflict[index] === null) conflict[index] = message;
  };

  // Forward pass.
  for (let position = 0; position < scheduledCount; position += 1) {
    const task = order[position];
    const calendar = calendars[task];
    const duration = durations[task];
    if (manual[task]) {
      const start = Number.isNaN(storedStart[task]) ? projectStart : storedStart[task];
      earlyStart[task] = start;
      earlyFinish[task] = Number.isNaN(storedFinish[task]) ? calendar.finishFromStart(start, duration) : storedFinish[task];
      continue;
    }
    let startBound = -Infinity;
    let finishBound = -Infinity;
    for (let at = incoming.start[task]; at < incoming.start[task + 1]; at += 1) {
      const link = incoming.links[at];
      const predecessor = linkFrom[link];
      if (Number.isNaN(earlyStart[predecessor]) || Number.isNaN(earlyFinish[predecessor])) {
        warnings.push({ taskId: tasks[task].id, type: 'missing_predecessor', message: missingPredecessorMessage(tasks[predecessor].id) });
        continue;
      }
      const lag = linkLag[link];
      switch (linkType[link]) {
        case FS:
          startBound = Math.max(startBound, calendar.addWorkingDays(calendar.addWorkingDays(earlyFinish[predecessor], 1), lag));
          break;
        case SS:
          startBound = Math.max(startBound, calendar.addWorkingDays(earlyStart[predecessor], lag));
          break;
        case FF:
          finishBound = Math.max(finishBound, calendar.addWorkingDays(earlyFinish[predecessor], lag));
          break;
        default:
          finishBound = Math.max(finishBound, calendar.addWorkingDays(earlyStart[predecessor], lag));
      }
    }
    let start = startBound === -Infinity ? projectStart : startBound;
    // A finish bound on a day this calendar does not work is met by the next working day, not the one
    // before it: otherwise a finish-to-finish successor on another calendar could finish first.
    if (finishBound !== -Infinity) start = Math.max(start, calendar.startFromFinish(calendar.forwardToWorking(finishBound), duration));
    const kind = constraint[task];
    const date = constraintDay[task];
    if (!Number.isNaN(date)) {
      if (kind === SNET && date > start) start = date;
      else if (kind === SNLT && date < start) conflictWarning(task, startNoLaterThanMessage(formatDay(date), formatDay(start)));
      else if (kind === MSO) {
        if (date < start) conflictWarning(task, mustStartOnMessage(formatDay(date), formatDay(start)));
        start = date;
      } else if (kind === MFO) start = calendar.startFromFinish(date, duration);
    }
    start = calendar.forwardToWorking(start);
    let finish = calendar.finishFromStart(start, duration);
    if (!Number.isNaN(date) && ((kind === FNET && date > finish) || (kind === MFO && finish !== date))) {
      finish = date;
      start = calendar.startFromFinish(date, duration);
    }
    earlyStart[task] = start;
    earlyFinish[task] = finish;
  }

  let projectFinish = -Infinity;
  for (let position = 0; position < scheduledCount; position += 1) projectFinish = Math.max(projectFinish, earlyFinish[order[position]]);
  if (projectFinish === -Infinity) projectFinish = projectStart;

  // Backward pass.
  for (let position = scheduledCount - 1; position >= 0; position -= 1) {
    const task = order[position];
    if (manual[task]) {
      lateStart[task] = earlyStart[task];
      lateFinish[task] = earlyFinish[task];
      continue;
    }
    const calendar = calendars[task];
    const duration = durations[task];
    let finish = projectFinish;
    let startBound = Infinity;
    for (let at = outgoing.start[task]; at < outgoing.start[task + 1]; at += 1) {
      const link = outgoing.links[at];
      const successor = linkTo[link];
      if (Number.isNaN(lateStart[successor])) continue;
      const lag = linkLag[link];
      switch (linkType[link]) {
        case FS:
          finish = Math.min(finish, calendar.addWorkingDays(calendar.addWorkingDays(lateStart[successor], -1), -lag));
          break;
        case FF:
          finish = Math.min(finish, calendar.addWorkingDays(lateFinish[successor], -lag));
          break;
        case SS:
          startBound = Math.min(startBound, calendar.addWorkingDays(lateStart[successor], -lag));
          break;
        default:
          startBound = Math.min(startBound, calendar.addWorkingDays(lateFinish[successor], -lag));
      }
    }
    let start = calendar.startFromFinish(finish, duration);
    if (startBound < start) {
      start = startBound;
      finish = calendar.finishFromStart(start, duration);
    }
    const kind = constraint[task];
    const date = constraintDay[task];
    if (!Number.isNaN(date)) {
      if ((kind === FNLT && date < finish) || kind === MFO) {
        finish = date;
        start = calendar.startFromFinish(date, duration);
      } else if ((kind === SNLT && date < start) || kind === MSO) {
        start = date;
        finish = calendar.finishFromStart(date, duration);
      }
    }
    lateStart[task] = start;
    lateFinish[task] = finish;
  }

  placeAsLateAsPossible();

  // Float and critical flags.
  const threshold = wholeNumber(input.criticalPathThreshold);
  const totalFloat = new Float64Array(count);
  const critical = new Uint8Array(count);
  for (let position = 0; position < scheduledCount; position += 1) {
    const task = order[position];
    const float = Number.isNaN(lateStart[task]) ? 0 : calendars[task].workingDaysBetween(earlyStart[task], lateStart[task]);
    totalFloat[task] = float;
    critical[task] = !manual[task] && float <= threshold ? 1 : 0;
    if (float < 0) {
      const message = negativeFloatMessage(float);
      warnings.push({ taskId: tasks[task].id, type: 'negative_float', message });
      if (conflict[task] === null) conflict[task] = message;
    }
  }

  rollUpSummaries();

  // Results, and the tasks whose stored dates move. A task that got no dates keeps what it has.
  const results: TaskScheduleResult[] = new Array(count);
  const updates: ScheduledDates[] = [];
  const text = dayWriter(earlyStart, earlyFinish, lateStart, lateFinish);
  for (let index = 0; index < count; index += 1) {
    const task = tasks[index];
    const start = earlyStart[index];
    const finish = earlyFinish[index];
    if (!repeatedIds || indexById.get(task.id) === index) {
      results[index] = {
        earlyStart: text(start),
        earlyFinish: text(finish),
        lateStart: text(lateStart[index]),
        lateFinish: text(lateFinish[index]),
        totalFloat: totalFloat[index],
        isCritical: critical[index] === 1,
        constraintConflict: conflict[index]
      };
    }
    const follows = isSummary[index] === 1 || task.schedulingMode !== 'manual';
    if (!follows || Number.isNaN(start) || Number.isNaN(finish)) continue;
    if (start === storedStart[index] && finish === storedFinish[index]) continue;
    updates.push({ id: task.id, startDate: text(start)!, finishDate: text(finish)! });
  }
  return { results: new ScheduleResults(indexById, results), warnings, updates };

  /**
   * An automatic "as late as possible" task moves towards its late dates, but only as far as its
   * successors' early dates allow: the successors keep their places, so a successor never starts
   * before its finish-to-start predecessor ends. Tasks are taken successors first, so a chain of
   * such tasks moves together. A move is kept only when every link from the moved task still holds
   * against the successor's dates (or holds no worse than before the move).
   */
  function placeAsLateAsPossible(): void {
    for (let position = scheduledCount - 1; position >= 0; position -= 1) {
      const task = order[position];
      if (manual[task] || constraint[task] !== ALAP || Number.isNaN(lateStart[task])) continue;
      const calendar = calendars[task];
      const duration = durations[task];
      let finish = lateFinish[task];
      let startBound = Infinity;
      for (let at = outgoing.start[task]; at < outgoing.start[task + 1]; at += 1) {
        const link = outgoing.links[at];
        const successor = linkTo[link];
        if (Number.isNaN(earlyStart[successor])) continue;
        const lag = linkLag[link];
        switch (linkType[link]) {
          case FS:
            finish = Math.min(finish, calendar.addWorkingDays(calendar.addWorkingDays(earlyStart[successor], -1), -lag));
            break;
          case FF:
            finish = Math.min(finish, calendar.addWorkingDays(earlyFinish[successor], -lag));
            break;
          case SS:
            startBound = Math.min(startBound, calendar.addWorkingDays(earlyStart[successor], -lag));
            break;
          default:
            startBound = Math.min(startBound, calendar.addWorkingDays(earlyFinish[successor], -lag));
        }
      }
      const start = Math.min(calendar.startFromFinish(finish, duration), startBound, lateStart[task]);
      if (!(start > earlyStart[task])) continue;
      const movedFinish = calendar.finishFromStart(start, duration);
      if (!linksHold(task, start, movedFinish)) continue;
      earlyStart[task] = start;
      earlyFinish[task] = movedFinish;
    }
  }

  function linksHold(task: number, start: DayNumber, finish: DayNumber): boolean {
    for (let at = outgoing.start[task]; at < outgoing.start[task + 1]; at += 1) {
      const link = outgoing.links[at];
      const successor = linkTo[link];
      if (Number.isNaN(earlyStart[successor])) continue;
      const calendar = calendars[successor];
      const lag = linkLag[link];
      const type = linkType[link];
      const bound = (from: DayNumber, finishDay: DayNumber) =>
        type === FS
          ? calendar.addWorkingDays(calendar.addWorkingDays(finishDay, 1), lag)
          : calendar.addWorkingDays(type === SS || type === SF ? from : finishDay, lag);
      const actual = type === FS || type === SS ? earlyStart[successor] : earlyFinish[successor];
      const moved = bound(start, finish);
      if (moved > actual && moved > bound(earlyStart[task], earlyFinish[task])) return false;
    }
    return true;
  }

  /** Each summary spans its dated children, a child summary by its own span; depth first without recursion. */
  function rollUpSummaries(): void {
    const childStart = new Int32Array(count + 1);
    for (let index = 0; index < count; index += 1) if (parentIndex[index] >= 0) childStart[parentIndex[index] + 1] += 1;
    for (let index = 0; index < count; index += 1) childStart[index + 1] += childStart[index];
    const fill = childStart.slice(0, count);
    const children = new Int32Array(childStart[count]);
    for (let index = 0; index < count; index += 1) if (parentIndex[index] >= 0) children[fill[parentIndex[index]]++] = index;

    const cursor = childStart.slice(0, count);
    const state = new Uint8Array(count); // 0 not seen, 1 on the stack, 2 done
    const stack: number[] = [];
    for (let root = 0; root < count; root += 1) {
      if (!isSummary[root] || state[root] !== NONE) continue;
      stack.push(root);
      state[root] = 1;
      while (stack.length > 0) {
        const summary = stack[stack.length - 1];
        let descended = false;
        while (cursor[summary] < childStart[summary + 1]) {
          const child = children[cursor[summary]++];
          // A parent loop (a task named as its own ancestor) is cut where it closes.
          if (isSummary[child] && state[child] === NONE) {
            state[child] = 1;
            stack.push(child);
            descended = true;
            break;
          }
        }
        if (descended) continue;
        stack.pop();
        state[summary] = 2;
        let start = Infinity;
        let finish = -Infinity;
        for (let at = childStart[summary]; at < childStart[summary + 1]; at += 1) {
          const child = children[at];
          if (Number.isNaN(earlyStart[child]) || Number.isNaN(earlyFinish[child])) continue;
          start = Math.min(start, earlyStart[child]);
          finish = Math.max(finish, earlyFinish[child]);
        }
        if (start !== Infinity) {
          earlyStart[summary] = start;
          earlyFinish[summary] = finish;
        }
      }
    }
  }
}
