// What the scheduler asks of a working-day calendar, and how a stored calendar becomes the plain
// description (working weekdays, exception ranges as day numbers) that the arithmetic works from.

import { parseDay, type DayNumber } from './dates';
import { STANDARD_PATTERN, type CalendarException, type WorkingPattern } from './model';

/** Every stepping loop of the arithmetic gives up after this many calendar days. */
export const STEP_LIMIT = 10_000;

export interface ExceptionRange {
  start: DayNumber;
  /** Inclusive. */
  end: DayNumber;
  isNonWorking: boolean;
}

export interface CalendarRules {
  /** Weekdays that work (0 Sunday to 6 Saturday); never empty. */
  workingDays: number[];
  exceptions: ExceptionRange[];
}

/** Working-day arithmetic on day numbers. Durations and counts are whole numbers. */
export interface WorkCalendar {
  isWorking(day: DayNumber): boolean;
  /** Steps |n| working days forward (n > 0) or back (n < 0); 0 gives the day itself. */
  addWorkingDays(day: DayNumber, n: number): DayNumber;
  /** The first working day on or after the day. */
  forwardToWorking(day: DayNumber): DayNumber;
  /** The last working day on or before the day. */
  backToWorking(day: DayNumber): DayNumber;
  /** The last working day of a task that starts on `start` and lasts `duration` working days. */
  finishFromStart(start: DayNumber, duration: number): DayNumber;
  /** The first working day of a task that finishes on `finish` and lasts `duration` working days. */
  startFromFinish(finish: DayNumber, duration: number): DayNumber;
  /** Working days from a to b, b counted and a not; negative when b is before a. */
  workingDaysBetween(a: DayNumber, b: DayNumber): number;
}

export type CalendarFactory = (rules: CalendarRules) => WorkCalendar;

const MONDAY_TO_FRIDAY = STANDARD_PATTERN.workingDays;

/**
 * The weekdays a pattern works. A pattern without a single valid weekday cannot be saved, but one
 * that reaches us anyway would make every step search for a working day that never comes, so it
 * works Monday to Friday instead.
 */
export function workingWeekdays(pattern: WorkingPattern | null | undefined): number[] {
  const days = Array.isArray(pattern?.workingDays) ? pattern.workingDays : [];
  const valid = [...new Set(days.filter((day) => Number.isInteger(day) && day >= 0 && day <= 6))].sort((a, b) => a - b);
  return valid.length > 0 ? valid : [...MONDAY_TO_FRIDAY];
}

/** The exception ranges of one calendar; ranges with an unreadable date or an end before the start cover no day. */
export function exceptionRanges(exceptions: readonly CalendarException[]): ExceptionRange[] {
  const ranges: ExceptionRange[] = [];
  for (const exception of exceptions) {
    const start = parseDay(exception.startDate);
    const end = parseDay(exception.endDate);
    if (start === null || end === null || end < start) continue;
    ranges.push({ start, end, isNonWorking: exception.isNonWorking !== false });
  }
  return ranges;
}

export function calendarRules(pattern: WorkingPattern | null | undefined, exceptions: readonly CalendarException[]): CalendarRules {
  return { workingDays: workingWeekdays(pattern), exceptions: exceptionRanges(exceptions) };
}
