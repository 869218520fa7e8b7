import { afterEach, describe, expect, it, vi } from 'vitest';
import fc from 'fast-check';
import { oracleCalendar } from './calendar-oracle.testing';
import type { Calendar, CalendarException, Dependency, Task } from './model';
import { calendar, exception, link, task } from './program-fixtures.testing';
import { parseDay } from './dates';
import { CIRCULAR_DEPENDENCY_WARNING, applyScheduledDates, scheduleProgram, type ScheduleInput, type ScheduleOutput } from './scheduler';
import { calendarRules } from './working-calendar';

// Node reads TZ again whenever it changes, so one run covers zones on both sides of UTC.
const environment = (globalThis as unknown as { process: { env: Record<string, string | undefined> } }).process.env;
const zone = environment.TZ;
afterEach(() => {
  environment.TZ = zone;
  vi.useRealTimers();
});

const program = (
  tasks: Task[],
  dependencies: Dependency[] = [],
  extra: Partial<Omit<ScheduleInput, 'tasks' | 'dependencies'>> = {}
): ScheduleInput => ({
  tasks,
  dependencies,
  calendars: [] as Calendar[],
  exceptions: [] as CalendarException[],
  projectStartDate: '2026-03-02', // a Monday
  defaultCalendarId: null,
  criticalPathThreshold: 0,
  ...extra
});

/** The output with its results as a list of entries, so comparisons see every result. */
const plain = (output: ScheduleOutput) => ({ ...output, results: [...output.results] });

const datesOf = (input: ScheduleInput) => {
  const { results } = scheduleProgram(input);
  return Object.fromEntries([...results].map(([id, result]) => [id, [result.earlyStart, result.earlyFinish]]));
};

// Every link type, every constraint, a manual task, a second calendar with exceptions of both kinds,
// nested summaries and a link to a summary. The expected dates were worked out by hand from the rules.
const golden = (): ScheduleInput =>
  program(
    [
      task('S0'),
      task('S1', { parentId: 'S0' }),
      task('A', { parentId: 'S1', duration: 3 }),
      task('B', { parentId: 'S1', duration: 2 }),
      task('C', { parentId: 'S1', duration: 4 }),
      task('D', { parentId: 'S0', duration: 2 }),
      task('E', { duration: 1 }),
      task('F', { duration: 2 }),
      task('G', { duration: 2, constraintType: 'snet', constraintDate: '2026-03-12' }),
      task('H', { duration: 1, constraintType: 'snlt', constraintDate: '2026-02-27' }),
      task('I', { duration: 2, constraintType: 'mso', constraintDate: '2026-02-27' }),
      task('J', { duration: 3, constraintType: 'mfo', constraintDate: '2026-03-13' }),
      task('K', { duration: 2, constraintType: 'fnet', constraintDate: '2026-03-18' }),
      task('L', { duration: 3, constraintType: 'fnlt', constraintDate: '2026-03-03' }),
      task('M', { duration: 2, constraintType: 'alap' }),
      task('N', { duration: 1 }),
      task('O', { duration: 3, schedulingMode: 'manual', startDate: '2026-03-04', finishDate: '2026-03-20' }),
      task('P', { duration: 6, calendarId: 'six' })
    ],
    [
      link('A', 'B'),
      link('A', 'C', 'ss', 1),
      link('B', 'D', 'ff', 2),
      link('C', 'E', 'sf', 0),
      link('D', 'F', 'fs', -1),
      link('A', 'G'),
      link('A', 'M'),
      link('M', 'N'),
      link('G', 'N'),
      link('S1', 'D', 'fs', 10)
    ],
    {
      calendars: [calendar('six', [1, 2, 3, 4, 5, 6])],
      exceptions: [exception('six', '2026-03-07', '2026-03-07', true), exception('six', '2026-03-08', '2026-03-08', false)]
    }
  );

const SNLT = 'Start No Later Than 2026-02-27 conflicts with earliest start 2026-03-02';
const MSO = 'Must Start On 2026-02-27 conflicts with earliest start 2026-03-02';
const NEGATIVE_ONE = 'Task has negative float (-1 days) — schedule is infeasible';

describe('the golden network', () => {
  const expected: [string, string, string, string | null, string | null, number, boolean, string | null][] = [
    // id, early start, early finish, late start, late finish, float, critical, conflict
    ['S0', '2026-03-02', '2026-03-10', null, null, 0, false, null],
    ['S1', '2026-03-02', '2026-03-06', null, null, 0, false, null],
    ['A', '2026-03-02', '2026-03-04', '2026-03-11', '2026-03-13', 7, false, null],
    ['B', '2026-03-05', '2026-03-06', '2026-03-16', '2026-03-17', 7, false, null],
    ['C', '2026-03-03', '2026-03-06', '2026-03-17', '2026-03-20', 10, false, null],
    ['D', '2026-03-09', '2026-03-10', '2026-03-18', '2026-03-19', 7, false, null],
    ['E', '2026-03-03', '2026-03-03', '2026-03-20', '2026-03-20', 13, false, null],
    ['F', '2026-03-10', '2026-03-11', '2026-03-19', '2026-03-20', 7, false, null],
    ['G', '2026-03-12', '2026-03-13', '2026-03-18', '2026-03-19', 4, false, null],
    ['H', '2026-03-02', '2026-03-02', '2026-02-27', '2026-02-27', -1, true, SNLT],
    ['I', '2026-02-27', '2026-03-02', '2026-02-27', '2026-03-02', 0, true, MSO],
    ['J', '2026-03-11', '2026-03-13', '2026-03-11', '2026-03-13', 0, true, null],
    ['K', '2026-03-17', '2026-03-18', '2026-03-19', '2026-03-20', 2, false, null],
    ['L', '2026-03-02', '2026-03-04', '2026-02-27', '2026-03-03', -1, true, NEGATIVE_ONE],
    ['M', '2026-03-12', '2026-03-13', '2026-03-18', '2026-03-19', 4, false, null],
    ['N', '2026-03-16', '2026-03-16', '2026-03-20', '2026-03-20', 4, false, null],
    ['O', '2026-03-04', '2026-03-20', '2026-03-04', '2026-03-20', 0, false, null],
    ['P', '2026-03-02', '2026-03-08', '2026-03-14', '2026-03-20', 11, false, null]
  ];

  it.each(['Australia/Sydney', 'America/Los_Angeles'])('schedules every task as worked out by hand, in %s', (timeZone) => {
    environment.TZ = timeZone;
    const { results } = scheduleProgram(golden());
    const actual = expected.map(([id]) => {
      const result = results.get(id)!;
      return [id, result.earlyStart, result.earlyFinish, result.lateStart, result.lateFinish, result.totalFloat, result.isCritical, result.constraintConflict];
    });
    expect(actual).toEqual(expected);
  });

  it('gives the same answer with the day-stepping arithmetic', () => {
    expect(plain(scheduleProgram(golden(), { calendarFactory: oracleCalendar }))).toEqual(plain(scheduleProgram(golden())));
  });

  it('warns in scheduling order with the exact texts', () => {
    expect(scheduleProgram(golden()).warnings).toEqual([
      { taskId: 'H', type: 'constraint_conflict', message: SNLT },
      { taskId: 'I', type: 'constraint_conflict', message: MSO },
      { taskId: 'H', type: 'negative_float', message: NEGATIVE_ONE },
      { taskId: 'L', type: 'negative_float', message: NEGATIVE_ONE }
    ]);
  });

  it('moves every automatic task and summary to its dates, leaves manual ones, and then has nothing left to move', () => {
    const input = golden();
    const first = scheduleProgram(input);
    expect(first.updates.map((update) => update.id)).toEqual(['S0', 'S1', 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'P']);
    const scheduled = applyScheduledDates(input.tasks, first.updates);
    const byId = new Map(scheduled.map((each) => [each.id, each]));
    expect([byId.get('M')!.startDate, byId.get('M')!.finishDate]).toEqual(['2026-03-12', '2026-03-13']);
    expect(byId.get('O')).toBe(input.tasks.find((each) => each.id === 'O'));
    const again = scheduleProgram({ ...input, tasks: scheduled });
    expect(again.updates).toEqual([]);
  });
});

describe('links and start', () => {
  it.each([
    ['FS lag 0 from a Friday finish starts on Monday', 'fs', 0, ['2026-03-09', '2026-03-09']],
    ['FS lag -1 from a Friday finish starts on Friday', 'fs', -1, ['2026-03-06', '2026-03-06']],
    ['FS lag 2 skips the weekend', 'fs', 2, ['2026-03-11', '2026-03-11']],
    ['SS lag 1', 'ss', 1, ['2026-03-03', '2026-03-03']],
    ['FF lag 1', 'ff', 1, ['2026-03-09', '2026-03-09']],
    ['SF lag 0', 'sf', 0, ['2026-03-02', '2026-03-02']]
  ] as const)('%s', (_case, type, lag, dates) => {
    // The predecessor runs Monday to Friday.
    const dates_ = datesOf(program([task('A', { duration: 5 }), task('B')], [link('A', 'B', type, lag)]));
    expect(dates_.B).toEqual(dates);
  });

  it('meets a finish bound on a day the successor does not work on the next working day', () => {
    // A works every day and finishes on Saturday; B works Monday to Friday and may not finish before A.
    const input = program([task('A', { duration: 6, calendarId: 'all' }), task('B', { duration: 2 })], [link('A', 'B', 'ff')], {
      calendars: [calendar('all', [0, 1, 2, 3, 4, 5, 6])]
    });
    expect(datesOf(input)).toEqual({ A: ['2026-03-02', '2026-03-07'], B: ['2026-03-06', '2026-03-09'] });
  });

  it('takes the latest start bound, and a later finish bound over it', () => {
    const input = program(
      [task('A', { duration: 2 }), task('B', { duration: 5 }), task('C', { duration: 2 })],
      [link('A', 'C'), link('B', 'C', 'ff')]
    );
    // A ends Tuesday (C could start Wednesday), B ends Friday: C must finish Friday, so it starts Thursday.
    expect(datesOf(input).C).toEqual(['2026-03-05', '2026-03-06']);
  });

  it('starts on today, the local date, when the program has no start date', () => {
    environment.TZ = 'Australia/Sydney';
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date('2026-03-01T22:00:00Z')); // Monday 2 March, 9 am in Sydney
    expect(datesOf(program([task('A')], [], { projectStartDate: null })).A).toEqual(['2026-03-02', '2026-03-02']);
  });

  it('moves a start on a weekend to the Monday', () => {
    expect(datesOf(program([task('A', { duration: 2 })], [], { projectStartDate: '2026-03-07' })).A).toEqual(['2026-03-09', '2026-03-10']);
  });
});

describe('calendars that are not what they should be', () => {
  it('a task whose calendar was deleted uses the program default, and the standard week without one', () => {
    const tasks = [task('A', { duration: 6, calendarId: 'gone' })];
    expect(datesOf(program(tasks, [], { calendars: [calendar('six', [1, 2, 3, 4, 5, 6])], defaultCalendarId: 'six' })).A).toEqual([
      '2026-03-02',
      '2026-03-07'
    ]);
    expect(datesOf(program(tasks, [], { defaultCalendarId: 'also-gone' })).A).toEqual(['2026-03-02', '2026-03-09']);
  });

  it('a calendar without working days schedules on the Monday to Friday week and keeps its exceptions', () => {
    const input = program([task('A', { duration: 5, calendarId: 'none' })], [], {
      calendars: [calendar('none', [])],
      exceptions: [exception('none', '2026-03-04', '2026-03-04')]
    });
    expect(datesOf(input).A).toEqual(['2026-03-02', '2026-03-09']);
  });

  it('a shutdown longer than the step limit ends the search instead of hanging', () => {
    const input = program([task('A', { duration: 2, calendarId: 'shut' })], [], {
      calendars: [calendar('shut')],
      exceptions: [exception('shut', '2026-01-01', '2099-12-31')]
    });
    // The start is 10,000 days on, where the search gives up; the finish searches on from there.
    expect(datesOf(input).A).toEqual(['2053-07-18', '2100-01-01']);
  });
});

describe('cycles', () => {
  const cyclic = () =>
    program(
      [
        task('X', { startDate: '2026-01-05', finishDate: '2026-01-05' }),
        task('Y', { startDate: '2026-01-06', finishDate: null }),
        task('Z', { startDate: '2026-01-07', finishDate: '2026-01-07' }),
        task('W'),
        task('S', { startDate: '2026-01-01', finishDate: '2026-01-09' }),
        task('Q', { parentId: 'S' })
      ],
      [link('W', 'X'), link('X', 'Y'), link('Y', 'X'), link('Y', 'Z'), link('Q', 'Q')]
    );

  it('warns once, gives the tasks on and after the cycle no dates, and schedules the rest', () => {
    const output = scheduleProgram(cyclic());
    expect(output.warnings).toEqual([{ taskId: null, type: 'constraint_conflict', message: CIRCULAR_DEPENDENCY_WARNING }]);
    for (const id of ['X', 'Y', 'Z', 'Q', 'S']) {
      expect(output.results.get(id)).toEqual({
        earlyStart: null,
        earlyFinish: null,
        lateStart: null,
        lateFinish: null,
        totalFloat: 0,
        isCritical: false,
        constraintConflict: null
      });
    }
    expect(output.results.get('W')?.earlyStart).toBe('2026-03-02');
  });

  it('copes when nothing at all can be scheduled', () => {
    const output = scheduleProgram(program([task('X'), task('Y')], [link('X', 'Y'), link('Y', 'X')]));
    expect([output.warnings.length, output.results.get('X')?.earlyStart, output.updates]).toEqual([1, null, []]);
  });

  it('keeps the stored dates of tasks that got none, summaries included', () => {
    const input = cyclic();
    const output = scheduleProgram(input);
    expect(output.updates).toEqual([{ id: 'W', startDate: '2026-03-02', finishDate: '2026-03-02' }]);
    const applied = applyScheduledDates(input.tasks, output.updates);
    input.tasks.forEach((each, at) => {
      if (each.id !== 'W') expect(applied[at]).toBe(each);
    });
  });
});

describe('summaries', () => {
  it('span their dated children, nested summaries included, and ignore links that touch a summary', () => {
    const input = program(
      [
        task('top'),
        task('mid', { parentId: 'top' }),
        task('a', { parentId: 'mid', duration: 2 }),
        task('b', { parentId: 'mid', duration: 3 }),
        task('c', { parentId: 'top', duration: 1, constraintType: 'snet', constraintDate: '2026-03-16' }),
        task('after'),
        task('orphan', { parentId: 'missing', duration: 2 })
      ],
      [link('a', 'b'), link('mid', 'after', 'fs', 20), link('after', 'top'), link('top', 'orphan')]
    );
    const output = scheduleProgram(input);
    const dates = datesOf(input);
    expect(dates.mid).toEqual(['2026-03-02', '2026-03-06']);
    expect(dates.top).toEqual(['2026-03-02', '2026-03-16']);
    expect(dates.after).toEqual(['2026-03-02', '2026-03-02']);
    expect(dates.orphan).toEqual(['2026-03-02', '2026-03-03']);
    expect(output.results.get('top')).toMatchObject({ lateStart: null, lateFinish: null, totalFloat: 0, isCritical: false });
  });

  it('survive a loop of parents', () => {
    const input = program([task('p', { parentId: 'q' }), task('q', { parentId: 'p' }), task('leaf', { parentId: 'p' })]);
    const dates = datesOf(input);
    expect(dates.p).toEqual(['2026-03-02', '2026-03-02']);
    expect(dates.leaf).toEqual(['2026-03-02', '2026-03-02']);
  });
});

describe('manual tasks', () => {
  it('keep their own dates, drive their successors, are never critical and are never rewritten', () => {
    const input = program(
      [
        task('M', { schedulingMode: 'manual', duration: 2, startDate: '2026-03-10', finishDate: null }),
        task('N', { schedulingMode: 'manual', duration: 1, startDate: null, finishDate: '2026-03-20' }),
        task('after')
      ],
      [link('M', 'after')]
    );
    const output = scheduleProgram(input);
    expect(datesOf(input)).toMatchObject({ M: ['2026-03-10', '2026-03-11'], N: ['2026-03-02', '2026-03-20'], after: ['2026-03-12', '2026-03-12'] });
    expect(output.results.get('M')).toMatchObject({ lateStart: '2026-03-10', lateFinish: '2026-03-11', totalFloat: 0, isCritical: false });
    expect(output.updates.map((update) => update.id)).toEqual(['after']);
  });
});

describe('float and critical', () => {
  // B can slip one day before it holds up C, which A drives.
  const input = (threshold: number) =>
    program(
      [task('A', { duration: 3 }), task('B', { duration: 2 }), task('C', { duration: 1 })],
      [link('A', 'C'), link('B', 'C')],
      { criticalPathThreshold: threshold }
    );

  it.each([
    [0, false],
    [1, true]
  ])('float 1 at threshold %i is critical: %s', (threshold, critical) => {
    const result = scheduleProgram(input(threshold)).results.get('B')!;
    expect([result.totalFloat, result.isCritical]).toEqual([1, critical]);
    expect(scheduleProgram(input(threshold)).results.get('A')).toMatchObject({ totalFloat: 0, isCritical: true });
  });

  it('a Must Start On date before the earliest start warns, and the task still starts on it', () => {
    const output = scheduleProgram(
      program([task('A', { duration: 5 }), task('B', { constraintType: 'mso', constraintDate: '2026-03-04' })], [link('A', 'B')])
    );
    expect(output.results.get('B')).toMatchObject({ earlyStart: '2026-03-04', constraintConflict: 'Must Start On 2026-03-04 conflicts with earliest start 2026-03-09' });
  });
});

describe('as late as possible', () => {
  it('moves only within what its successors allow, so a successor never starts before it ends', () => {
    // A (alap) feeds B; B is held by C until Monday 16th, but has float to the project finish on the 20th.
    const input = program(
      [
        task('S'),
        task('A', { parentId: 'S', duration: 2, constraintType: 'alap' }),
        task('B', { duration: 2 }),
        task('C', { duration: 10 }),
        task('D', { duration: 15 })
      ],
      [link('A', 'B'), link('C', 'B')]
    );
    const output = scheduleProgram(input);
    // Its summary spans where it is placed.
    expect(output.results.get('S')).toMatchObject({ earlyStart: '2026-03-12', earlyFinish: '2026-03-13' });
    const a = output.results.get('A')!;
    const b = output.results.get('B')!;
    expect([a.earlyStart, a.earlyFinish, b.earlyStart]).toEqual(['2026-03-12', '2026-03-13', '2026-03-16']);
    // The float that is left (B can still slip three days) makes it not critical.
    expect([a.lateStart, a.totalFloat, a.isCritical]).toEqual(['2026-03-17', 3, false]);
  });

  it('a chain of such tasks moves together, and one without successors goes to its late dates and is critical', () => {
    const input = program(
      [
        task('A', { duration: 1, constraintType: 'alap' }),
        task('B', { duration: 1, constraintType: 'alap' }),
        task('C', { duration: 5 }),
        task('D', { duration: 1 })
      ],
      [link('A', 'B'), link('B', 'D'), link('C', 'D')]
    );
    const dates = datesOf(input);
    expect([dates.A, dates.B, dates.D]).toEqual([
      ['2026-03-05', '2026-03-05'],
      ['2026-03-06', '2026-03-06'],
      ['2026-03-09', '2026-03-09']
    ]);
    const lone = scheduleProgram(program([task('E', { duration: 1, constraintType: 'alap' }), task('F', { duration: 4 })]));
    expect(lone.results.get('E')).toMatchObject({ earlyStart: '2026-03-05', totalFloat: 0, isCritical: true });
  });

  it('stays at its early dates when its float is negative', () => {
    const input = program(
      [task('A', { duration: 2, constraintType: 'alap' }), task('B', { duration: 1, constraintType: 'fnlt', constraintDate: '2026-03-03' })],
      [link('A', 'B')]
    );
    expect(scheduleProgram(input).results.get('A')).toMatchObject({ earlyStart: '2026-03-02', totalFloat: -1, isCritical: true });
  });
});

describe('edge cases', () => {
  it('reads results by id, in task order, the first of a repeated id winning', () => {
    const { results } = scheduleProgram(program([task('b', { duration: 2 }), task('a'), task('b', { duration: 5 })]));
    expect([...results.keys()]).toEqual(['b', 'a']);
    expect([results.size, results.has('a'), results.has('c'), results.get('c')]).toEqual([2, true, false, undefined]);
    expect(results.get('b')?.earlyFinish).toBe('2026-03-03');
    const seen: string[] = [];
    results.forEach((result, id) => seen.push(`${id} ${result.earlyFinish}`));
    expect(seen).toEqual([...results.entries()].map(([id, result]) => `${id} ${result.earlyFinish}`));
  });

  it('returns nothing for no tasks', () => {
    expect(plain(scheduleProgram(program([])))).toEqual({ results: [], warnings: [], updates: [] });
  });

  it('does not change the tasks it is given', () => {
    const input = golden();
    const copy = structuredClone(input.tasks);
    scheduleProgram(input);
    expect(input.tasks).toEqual(copy);
  });
});

describe('random programs', () => {
  const BASE_DAY = Date.UTC(2026, 2, 2) / 86_400_000;
  const date = (offset: number) => new Date((BASE_DAY + offset) * 86_400_000).toISOString().slice(0, 10);
  const maybeDate = fc.option(fc.integer({ min: -30, max: 60 }).map(date), { nil: null });
  const taskArbitrary = fc.record({
    duration: fc.integer({ min: -1, max: 7 }),
    manual: fc.boolean(),
    manualShare: fc.integer({ min: 0, max: 5 }),
    constraintType: fc.constantFrom('asap', 'alap', 'snet', 'snlt', 'fnet', 'fnlt', 'mso', 'mfo' as const),
    constraintDate: maybeDate,
    startDate: maybeDate,
    finishDate: maybeDate,
    calendarId: fc.constantFrom('c1', 'c2', 'gone', null),
    parent: fc.option(fc.nat(), { nil: null })
  });
  const linkArbitrary = fc.record({
    from: fc.nat(),
    to: fc.nat(),
    type: fc.constantFrom('fs', 'ss', 'ff', 'sf' as const),
    lag: fc.integer({ min: -3, max: 3 })
  });
  const exceptionArbitrary = fc.record({
    calendarId: fc.constantFrom('c1', 'c2'),
    start: fc.integer({ min: -40, max: 80 }),
    length: fc.integer({ min: 0, max: 12 }),
    isNonWorking: fc.boolean()
  });
  const programArbitrary = fc
    .record({
      tasks: fc.array(taskArbitrary, { minLength: 1, maxLength: 12 }),
      links: fc.array(linkArbitrary, { maxLength: 16 }),
      c1: fc.subarray([0, 1, 2, 3, 4, 5, 6]),
      c2: fc.subarray([0, 1, 2, 3, 4, 5, 6]),
      exceptions: fc.array(exceptionArbitrary, { maxLength: 5 }),
      defaultCalendarId: fc.constantFrom('c1', 'gone', null),
      start: fc.option(fc.integer({ min: -5, max: 5 }).map(date), { nil: null }),
      threshold: fc.integer({ min: 0, max: 2 })
    })
    .map((drawn): ScheduleInput => {
      const ids = drawn.tasks.map((_, at) => `t${at}`);
      return {
        tasks: drawn.tasks.map((each, at) =>
          task(ids[at], {
            duration: each.duration,
            schedulingMode: each.manual && each.manualShare === 0 ? 'manual' : 'auto',
            constraintType: each.constraintType,
            constraintDate: each.constraintDate,
            startDate: each.startDate,
            finishDate: each.finishDate,
            calendarId: each.calendarId,
            parentId: each.parent === null || each.parent % 3 !== 0 ? null : ids[each.parent % ids.length]
          })
        ),
        dependencies: drawn.links.map((each) => link(ids[each.from % ids.length], ids[each.to % ids.length], each.type, each.lag)),
        calendars: [calendar('c1', drawn.c1), calendar('c2', drawn.c2)],
        exceptions: drawn.exceptions.map((each) => exception(each.calendarId, date(each.start), date(each.start + each.length), each.isNonWorking)),
        projectStartDate: drawn.start,
        defaultCalendarId: drawn.defaultCalendarId,
        criticalPathThreshold: drawn.threshold
      };
    });

  it('schedule exactly as they do with the day-stepping arithmetic', () => {
    fc.assert(
      fc.property(programArbitrary, (input) => {
        expect(plain(scheduleProgram(input, { today: '2026-03-02' }))).toEqual(
          plain(scheduleProgram(input, { today: '2026-03-02', calendarFactory: oracleCalendar }))
        );
      }),
      { numRuns: 300 }
    );
  }, 60_000);

  it('keep every link into a task that only ever moves later, and flag critical by the float that is left', () => {
    fc.assert(
      fc.property(programArbitrary, (input) => {
        const { results } = scheduleProgram(input, { today: '2026-03-02' });
        const byId = new Map(input.tasks.map((each) => [each.id, each]));
        const parents = new Set(input.tasks.map((each) => each.parentId));
        const calendarOf = (each: Task) => {
          const known = (id: string | null) => id === 'c1' || id === 'c2';
          const id = known(each.calendarId) ? each.calendarId : known(input.defaultCalendarId) ? input.defaultCalendarId : null;
          const stored = input.calendars.find((entry) => entry.id === id);
          return oracleCalendar(calendarRules(stored?.workingPattern, input.exceptions.filter((entry) => entry.calendarId === id) as CalendarException[]));
        };
        for (const dependency of input.dependencies) {
          const successor = byId.get(dependency.toTaskId)!;
          if (parents.has(dependency.fromTaskId) || parents.has(successor.id) || successor.schedulingMode === 'manual') continue;
          if (!['asap', 'alap', 'snet'].includes(successor.constraintType)) continue;
          const from = results.get(dependency.fromTaskId)!;
          const to = results.get(successor.id)!;
          if (from.earlyStart === null || to.earlyStart === null) continue;
          const days = calendarOf(successor);
          const [fromStart, fromFinish, toStart, toFinish] = [from.earlyStart, from.earlyFinish, to.earlyStart, to.earlyFinish].map((text) => parseDay(text)!);
          const bound = {
            fs: days.addWorkingDays(days.addWorkingDays(fromFinish, 1), dependency.lagDays),
            ss: days.addWorkingDays(fromStart, dependency.lagDays),
            ff: days.addWorkingDays(fromFinish, dependency.lagDays),
            sf: days.addWorkingDays(fromStart, dependency.lagDays)
          }[dependency.type];
          expect(dependency.type === 'fs' || dependency.type === 'ss' ? toStart : toFinish).toBeGreaterThanOrEqual(bound);
        }
        for (const each of input.tasks) {
          if (parents.has(each.id)) continue;
          const result = results.get(each.id)!;
          if (result.earlyStart === null) continue;
          expect(result.isCritical).toBe(each.schedulingMode !== 'manual' && result.totalFloat <= input.criticalPathThreshold);
        }
      }),
      { numRuns: 300 }
    );
  }, 60_000);
});
