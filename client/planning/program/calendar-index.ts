// Working-day arithmetic without stepping. Over a window of days the calendar keeps, per day, how
// many working days lie before it, and the list of working days in order; adding n working days is
// then one lookup of the working day n places further on, and counting working days between two
// dates is a subtraction. The results are exactly those of stepping one day at a time with the
// 10,000-step limit: where stepping would give up, the lookup gives the day stepping stops on.
//
// The window starts around the first day asked about and grows (to at least double its size) when
// a question reaches past it, so a long program pays for its span once. A question about a day far
// from everything else (a date typed in the year 9999) is answered by stepping instead, so one
// stray date cannot make the window millions of days long.

import { weekday, type DayNumber } from './dates';
import { STEP_LIMIT, type CalendarRules, type ExceptionRange, type WorkCalendar } from './working-calendar';

/** Every question needs the days up to one stepping limit on either side of the day asked about. */
const REACH = STEP_LIMIT + 1;
/** Extra days built on each side beyond what a question needs, so neighbouring questions reuse the window. */
const MIN_SLACK = 2_000;
/** The longest window kept: a little over 2,700 years. */
const MAX_WINDOW = 1_000_000;

export class IndexedCalendar implements WorkCalendar {
  private readonly weekMask: boolean[];
  private readonly working: ExceptionRange[];
  private readonly nonWorking: ExceptionRange[];
  private low = 0;
  private high = -1;
  /** before[i]: working days in [low, low + i); one entry longer than the window. */
  private before = new Int32Array(1);
  /** The working days of the window in order (the first `dayCount` entries). */
  private days = new Int32Array(0);
  private dayCount = 0;

  constructor(rules: CalendarRules) {
    this.weekMask = [0, 1, 2, 3, 4, 5, 6].map((day) => rules.workingDays.includes(day));
    this.working = rules.exceptions.filter((range) => !range.isNonWorking);
    this.nonWorking = rules.exceptions.filter((range) => range.isNonWorking);
  }

  /** Days the window covers, for tests and measurements. */
  get windowSize(): number {
    return this.high - this.low + 1;
  }

  /** Makes sure the window holds every day a question about `day` can reach; false when it would grow too long. */
  private cover(day: DayNumber): boolean {
    if (day - REACH >= this.low && day + REACH <= this.high) return true;
    if (!Number.isFinite(day)) return false;
    const empty = this.high < this.low;
    const size = empty ? 0 : this.high - this.low + 1;
    const slack = Math.max(MIN_SLACK, size);
    let low = empty ? day - REACH - MIN_SLACK : this.low;
    let high = empty ? day + REACH + MIN_SLACK : this.high;
    if (day - REACH < low) low = day - REACH - slack;
    if (day + REACH > high) high = day + REACH + slack;
    if (high - low + 1 > MAX_WINDOW) {
      // Grow only as far as the question needs, if that fits; otherwise step.
      low = Math.min(empty ? day - REACH : this.low, day - REACH);
      high = Math.max(empty ? day + REACH : this.high, day + REACH);
      if (high - low + 1 > MAX_WINDOW) return false;
    }
    this.build(low, high);
    return true;
  }

  /**
   * Builds the window [low, high]. A window that only grows forwards (the usual case: a program runs
   * on in time) keeps what it has and adds the new days; otherwise it is built afresh. The arrays
   * keep spare room, so growing forwards copies little.
   */
  private build(low: DayNumber, high: DayNumber): void {
    const size = high - low + 1;
    const forwards = this.high >= this.low && low === this.low && high > this.high;
    const from = forwards ? this.high + 1 : low;
    const added = high - from + 1;
    let before = this.before;
    let days = this.days;
    let count = forwards ? this.dayCount : 0;
    if (!forwards) {
      before = new Int32Array(size + 1);
      days = new Int32Array(size);
    } else {
      if (before.length < size + 1) {
        const grown = new Int32Array(2 * size + 1);
        grown.set(before.subarray(0, from - low + 1));
        before = grown;
      }
      if (days.length < count + added) {
        const grown = new Int32Array(2 * (count + added));
        grown.set(days.subarray(0, count));
        days = grown;
      }
    }

    const flags = new Uint8Array(added);
    let weekdayAt = weekday(from);
    for (let index = 0; index < added; index += 1) {
      flags[index] = this.weekMask[weekdayAt] ? 1 : 0;
      weekdayAt = weekdayAt === 6 ? 0 : weekdayAt + 1;
    }
    // Working exceptions win over non-working ones, so they are laid down last.
    for (const [ranges, value] of [
      [this.nonWorking, 0],
      [this.working, 1]
    ] as const) {
      for (const range of ranges) {
        const first = Math.max(range.start, from);
        const last = Math.min(range.end, high);
        if (first <= last) flags.fill(value, first - from, last - from + 1);
      }
    }
    const offset = from - low;
    for (let index = 0; index < added; index += 1) {
      before[offset + index] = count;
      if (flags[index] === 1) days[count++] = from + index;
    }
    before[size] = count;
    this.low = low;
    this.high = high;
    this.before = before;
    this.days = days;
    this.dayCount = count;
  }

  private isWorkingByRules(day: DayNumber): boolean {
    for (const range of this.working) if (day >= range.start && day <= range.end) return true;
    for (const range of this.nonWorking) if (day >= range.start && day <= range.end) return false;
    return this.weekMask[weekday(day)];
  }

  isWorking(day: DayNumber): boolean {
    if (day >= this.low && day <= this.high) return this.before[day - this.low + 1] !== this.before[day - this.low];
    return this.isWorkingByRules(day);
  }

  addWorkingDays(day: DayNumber, n: number): DayNumber {
    if (n === 0) return day;
    if (!this.cover(day)) return this.stepWorkingDays(day, n);
    if (n > 0) {
      // Working days after `day` start at index before[day + 1].
      const index = this.before[day - this.low + 1] + n - 1;
      if (index >= this.dayCount) return day + STEP_LIMIT;
      const found = this.days[index];
      return found - day > STEP_LIMIT ? day + STEP_LIMIT : found;
    }
    const index = this.before[day - this.low] + n;
    if (index < 0) return day - STEP_LIMIT;
    const found = this.days[index];
    return day - found > STEP_LIMIT ? day - STEP_LIMIT : found;
  }

  forwardToWorking(day: DayNumber): DayNumber {
    return this.isWorking(day) ? day : this.addWorkingDays(day, 1);
  }

  backToWorking(day: DayNumber): DayNumber {
    return this.isWorking(day) ? day : this.addWorkingDays(day, -1);
  }

  finishFromStart(start: DayNumber, duration: number): DayNumber {
    if (duration <= 0) return start;
    const first = this.forwardToWorking(start);
    return duration === 1 ? first : this.addWorkingDays(first, duration - 1);
  }

  startFromFinish(finish: DayNumber, duration: number): DayNumber {
    if (duration <= 0) return finish;
    const last = this.backToWorking(finish);
    return duration === 1 ? last : this.addWorkingDays(last, -(duration - 1));
  }

  workingDaysBetween(a: DayNumber, b: DayNumber): number {
    if (a === b) return 0;
    if (!this.cover(a)) return this.stepBetween(a, b);
    if (b > a) {
      const end = Math.min(b, a + STEP_LIMIT);
      return this.before[end - this.low + 1] - this.before[a - this.low + 1];
    }
    const end = Math.max(b, a - STEP_LIMIT);
    return -(this.before[a - this.low] - this.before[end - this.low]);
  }

  // The stepping forms, for days too far from the window.

  private stepWorkingDays(day: DayNumber, n: number): DayNumber {
    const direction = n > 0 ? 1 : -1;
    const wanted = Math.abs(n);
    let counted = 0;
    for (let steps = 0; counted < wanted && steps < STEP_LIMIT; steps += 1) {
      day += direction;
      if (this.isWorkingByRules(day)) counted += 1;
    }
    return day;
  }

  private stepBetween(a: DayNumber, b: DayNumber): number {
    const direction = b > a ? 1 : -1;
    let counted = 0;
    let day = a;
    for (let steps = 0; day !== b && steps < STEP_LIMIT; steps += 1) {
      day += direction;
      if (this.isWorkingByRules(day)) counted += 1;
    }
    return counted * direction;
  }
}

export const indexedCalendar = (rules: CalendarRules): WorkCalendar => new IndexedCalendar(rules);
