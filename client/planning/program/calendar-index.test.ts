import { describe, expect, it } from 'vitest';
import fc from 'fast-check';
import { IndexedCalendar, indexedCalendar } from './calendar-index';
import { oracleCalendar } from './calendar-oracle.testing';
import { formatDay, parseDay } from './dates';
import { STEP_LIMIT, calendarRules, workingWeekdays, type CalendarRules, type ExceptionRange, type WorkCalendar } from './working-calendar';

const day = (text: string) => parseDay(text)!;
const MON_FRI = [1, 2, 3, 4, 5];
// 2026-03-02 is a Monday.
const rules = (workingDays: number[], ...exceptions: [string, string, boolean][]): CalendarRules => ({
  workingDays,
  exceptions: exceptions.map(([start, end, isNonWorking]) => ({ start: day(start), end: day(end), isNonWorking }))
});

const implementations: [string, (rules: CalendarRules) => WorkCalendar][] = [
  ['indexed', indexedCalendar],
  ['day-stepping', oracleCalendar]
];

describe.each(implementations)('working-day arithmetic (%s)', (_name, make) => {
  const week = make(rules(MON_FRI));

  it.each([
    ['Monday to Wednesday', '2026-03-02', '2026-03-04', 2],
    ['Monday to the Friday before', '2026-03-09', '2026-03-06', -1],
    ['the same day', '2026-03-04', '2026-03-04', 0],
    ['Saturday to Monday', '2026-03-07', '2026-03-09', 1],
    ['Friday to Sunday', '2026-03-06', '2026-03-08', 0]
  ])('counts working days %s', (_case, from, to, count) => {
    expect(week.workingDaysBetween(day(from), day(to))).toBe(count);
  });

  it.each([
    ['FS lag 0 from a Friday finish', '2026-03-06', 1, '2026-03-09'],
    ['then a lead of one day', '2026-03-09', -1, '2026-03-06'],
    ['nothing', '2026-03-07', 0, '2026-03-07'],
    ['from a Saturday', '2026-03-07', 1, '2026-03-09'],
    ['back from a Sunday', '2026-03-08', -2, '2026-03-05']
  ])('adds working days: %s', (_case, from, n, result) => {
    expect(formatDay(week.addWorkingDays(day(from), n))).toBe(result);
  });

  it.each([
    ['a 3-day task from a Friday finishes the Tuesday after', 'finish', '2026-03-06', 3, '2026-03-10'],
    ['a 1-day task from a Saturday takes the Monday', 'finish', '2026-03-07', 1, '2026-03-09'],
    ['a milestone keeps its day, working or not', 'finish', '2026-03-07', 0, '2026-03-07'],
    ['a negative duration is a milestone', 'finish', '2026-03-07', -2, '2026-03-07'],
    ['a 3-day task finishing on a Tuesday starts the Friday before', 'start', '2026-03-10', 3, '2026-03-06'],
    ['a 1-day task finishing on a Sunday takes the Friday', 'start', '2026-03-08', 1, '2026-03-06']
  ])('%s', (_case, way, date, duration, result) => {
    const found = way === 'finish' ? week.finishFromStart(day(date), duration) : week.startFromFinish(day(date), duration);
    expect(formatDay(found)).toBe(result);
  });

  it('a non-working Wednesday pushes a 5-day finish by one working day', () => {
    const holiday = make(rules(MON_FRI, ['2026-03-04', '2026-03-04', true]));
    expect(formatDay(week.finishFromStart(day('2026-03-02'), 5))).toBe('2026-03-06');
    expect(formatDay(holiday.finishFromStart(day('2026-03-02'), 5))).toBe('2026-03-09');
    expect(holiday.workingDaysBetween(day('2026-03-02'), day('2026-03-06'))).toBe(3);
  });

  it('a working Saturday counts, and a working exception wins over a non-working one on the same days', () => {
    const saturday = make(rules(MON_FRI, ['2026-03-07', '2026-03-07', false]));
    expect(formatDay(saturday.finishFromStart(day('2026-03-03'), 5))).toBe('2026-03-07');
    const both = make(rules(MON_FRI, ['2026-03-05', '2026-03-09', true], ['2026-03-07', '2026-03-07', false]));
    expect([5, 6, 7, 8, 9].map((date) => both.isWorking(day(`2026-03-0${date}`)))).toEqual([false, false, true, false, false]);
  });

  it(`gives up after ${STEP_LIMIT} calendar days where no working day comes`, () => {
    const shutdown = make(rules(MON_FRI, ['2026-03-03', '2100-01-01', true]));
    const monday = day('2026-03-02');
    expect(shutdown.addWorkingDays(monday, 1)).toBe(monday + STEP_LIMIT);
    expect(shutdown.forwardToWorking(monday + 1)).toBe(monday + 1 + STEP_LIMIT);
    expect(shutdown.finishFromStart(monday, 3)).toBe(monday + STEP_LIMIT);
    expect(shutdown.workingDaysBetween(monday - 7, monday + 20_000)).toBe(5);
    expect(shutdown.addWorkingDays(monday + 20_000, -1)).toBe(monday + 20_000 - STEP_LIMIT);
  });
});

describe('calendar descriptions', () => {
  it.each([
    [[], MON_FRI],
    [[9, -1, 2.5], MON_FRI],
    [[6, 1, 1, 0], [0, 1, 6]]
  ])('works the weekdays %j as %j (a pattern without working days is the Monday to Friday week)', (days, expected) => {
    expect(workingWeekdays({ workingDays: days, hoursPerDay: 8, startHour: '07:00', endHour: '15:00' })).toEqual(expected);
  });

  it('ignores exceptions that end before they start or cannot be read, and takes a missing flag as non-working', () => {
    const exceptions = [
      { id: 'a', calendarId: 'c', startDate: '2026-03-05', endDate: '2026-03-04', description: null, isNonWorking: true },
      { id: 'b', calendarId: 'c', startDate: 'soon', endDate: '2026-03-04', description: null, isNonWorking: true },
      { id: 'c', calendarId: 'c', startDate: '2026-03-04', endDate: '2026-03-04', description: null } as never
    ];
    expect(calendarRules(null, exceptions).exceptions).toEqual([{ start: day('2026-03-04'), end: day('2026-03-04'), isNonWorking: true }]);
  });
});

// Random calendars around 2026, with exceptions of both kinds that may overlap, and now and then a
// shutdown long enough to run into the step limit.
const BASE = day('2026-03-02');
const exceptionArbitrary: fc.Arbitrary<ExceptionRange> = fc
  .record({
    offset: fc.integer({ min: -600, max: 600 }),
    length: fc.oneof({ weight: 9, arbitrary: fc.integer({ min: 0, max: 40 }) }, { weight: 1, arbitrary: fc.integer({ min: 9_000, max: 12_000 }) }),
    isNonWorking: fc.boolean()
  })
  .map(({ offset, length, isNonWorking }) => ({ start: BASE + offset, end: BASE + offset + length, isNonWorking }));
const rulesArbitrary: fc.Arbitrary<CalendarRules> = fc.record({
  workingDays: fc.subarray([0, 1, 2, 3, 4, 5, 6]).map((days) => workingWeekdays({ workingDays: days, hoursPerDay: 8, startHour: '', endHour: '' })),
  exceptions: fc.array(exceptionArbitrary, { maxLength: 6 })
});
// Mostly days near the program, sometimes far out (the window grows) or very far (it steps instead).
const dayArbitrary = fc.oneof(
  { weight: 8, arbitrary: fc.integer({ min: BASE - 900, max: BASE + 900 }) },
  { weight: 1, arbitrary: fc.integer({ min: BASE - 60_000, max: BASE + 60_000 }) },
  { weight: 1, arbitrary: fc.integer({ min: BASE + 1_500_000, max: BASE + 2_500_000 }) }
);
const countArbitrary = fc.oneof({ weight: 9, arbitrary: fc.integer({ min: -400, max: 400 }) }, { weight: 1, arbitrary: fc.integer({ min: -9_000, max: 9_000 }) });
const questionArbitrary = fc.record({
  kind: fc.constantFrom('isWorking', 'add', 'finish', 'start', 'between', 'forward', 'back'),
  day: dayArbitrary,
  other: dayArbitrary,
  n: countArbitrary
});

const ask = (calendar: WorkCalendar, question: { kind: string; day: number; other: number; n: number }) => {
  switch (question.kind) {
    case 'isWorking':
      return calendar.isWorking(question.day);
    case 'add':
      return calendar.addWorkingDays(question.day, question.n);
    case 'finish':
      return calendar.finishFromStart(question.day, question.n);
    case 'start':
      return calendar.startFromFinish(question.day, question.n);
    case 'forward':
      return calendar.forwardToWorking(question.day);
    case 'back':
      return calendar.backToWorking(question.day);
    default:
      // Mostly nearby pairs, so the counts are not all cut off by the step limit.
      return calendar.workingDaysBetween(question.day, question.n % 3 === 0 ? question.other : question.day + question.n);
  }
};

describe('the indexed calendar against day stepping', () => {
  it('answers every question as stepping does, in any order of questions', () => {
    fc.assert(
      fc.property(rulesArbitrary, fc.array(questionArbitrary, { minLength: 1, maxLength: 25 }), (calendarRulesValue, questions) => {
        const fast = new IndexedCalendar(calendarRulesValue);
        const plain = oracleCalendar(calendarRulesValue);
        for (const question of questions) expect([question, ask(fast, question)]).toEqual([question, ask(plain, question)]);
        expect(fast.windowSize).toBeLessThanOrEqual(1_000_000);
        // Asked in date order, as a forward pass asks, the window keeps growing forwards.
        const growing = new IndexedCalendar(calendarRulesValue);
        for (const question of [...questions].sort((a, b) => a.day - b.day)) {
          expect([question, ask(growing, question)]).toEqual([question, ask(plain, question)]);
        }
      }),
      { numRuns: 300 }
    );
  }, 60_000);
});
