// Calendar dates as whole day numbers: days since 1970-01-01, the UTC midnight of the day. The
// scheduler does all its arithmetic on these integers and only turns them back into "YYYY-MM-DD" text
// at the end, so a run of tens of thousands of tasks makes no Date objects in its loops.
//
// The conversions are the proleptic Gregorian civil-date formulas: exact for every year, and several
// times faster than going through Date.

/** Days since 1970-01-01. */
export type DayNumber = number;

const DATE_PREFIX = /^(\d{4})-(\d{2})-(\d{2})(?:$|T)/;

function daysFromCivil(year: number, month: number, day: number): DayNumber {
  const y = month <= 2 ? year - 1 : year;
  const era = Math.floor(y / 400);
  const yearOfEra = y - era * 400;
  const dayOfYear = Math.floor((153 * (month + (month > 2 ? -3 : 9)) + 2) / 5) + day - 1;
  const dayOfEra = yearOfEra * 365 + Math.floor(yearOfEra / 4) - Math.floor(yearOfEra / 100) + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

function daysInMonth(year: number, month: number): number {
  if (month === 2) return year % 4 === 0 && (year % 100 !== 0 || year % 400 === 0) ? 29 : 28;
  return month === 4 || month === 6 || month === 9 || month === 11 ? 30 : 31;
}

/** The number written by `length` ASCII digits from `from`, or -1 when any is not a digit. */
function digits(text: string, from: number, length: number): number {
  let value = 0;
  for (let at = from; at < from + length; at += 1) {
    const code = text.charCodeAt(at) - 48;
    if (code < 0 || code > 9) return -1;
    value = value * 10 + code;
  }
  return value;
}

/**
 * The day of a "YYYY-MM-DD" date; anything after a "T" is ignored. Null for empty text and for a
 * date that does not exist (2026-02-30 is not quietly read as 2 March).
 */
export function parseDay(text: string | null | undefined): DayNumber | null {
  if (!text) return null;
  let year: number;
  let month: number;
  let day: number;
  if (text.length === 10) {
    // The common case, read without a regular expression: large programs read tens of thousands.
    year = digits(text, 0, 4);
    month = digits(text, 5, 2);
    day = digits(text, 8, 2);
    if (year < 0 || month < 0 || day < 0 || text.charCodeAt(4) !== 45 || text.charCodeAt(7) !== 45) return null;
  } else {
    const match = DATE_PREFIX.exec(text);
    if (!match) return null;
    year = Number(match[1]);
    month = Number(match[2]);
    day = Number(match[3]);
  }
  if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)) return null;
  return daysFromCivil(year, month, day);
}

const pad2 = (value: number) => (value < 10 ? `0${value}` : String(value));

/** The "YYYY-MM-DD" text of a day. */
export function formatDay(dayNumber: DayNumber): string {
  const z = dayNumber + 719468;
  const era = Math.floor(z / 146097);
  const dayOfEra = z - era * 146097;
  const yearOfEra = Math.floor((dayOfEra - Math.floor(dayOfEra / 1460) + Math.floor(dayOfEra / 36524) - Math.floor(dayOfEra / 146096)) / 365);
  const dayOfYear = dayOfEra - (365 * yearOfEra + Math.floor(yearOfEra / 4) - Math.floor(yearOfEra / 100));
  const shifted = Math.floor((5 * dayOfYear + 2) / 153);
  const day = dayOfYear - Math.floor((153 * shifted + 2) / 5) + 1;
  const month = shifted < 10 ? shifted + 3 : shifted - 9;
  const year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
  const yearText = year >= 0 && year < 10000 ? String(year).padStart(4, '0') : String(year);
  return `${yearText}-${pad2(month)}-${pad2(day)}`;
}

/** 0 is Sunday, 6 is Saturday, as the working patterns number them. */
export function weekday(dayNumber: DayNumber): number {
  // 1970-01-01 was a Thursday.
  return (((dayNumber + 4) % 7) + 7) % 7;
}

/** Today's date where the user is: the local calendar day, not the UTC one. */
export function localToday(now: Date = new Date()): string {
  return formatDay(daysFromCivil(now.getFullYear(), now.getMonth() + 1, now.getDate()));
}

/** Adds calendar days to a "YYYY-MM-DD" date. */
export function addCalendarDays(text: string, days: number): string | null {
  const day = parseDay(text);
  return day === null ? null : formatDay(day + days);
}
