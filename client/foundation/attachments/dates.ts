// Dates in the dialog's columns: calendar days as they are, instants in the local zone.

import { formatDay } from '$foundation/context/dates';

const INSTANT = new Intl.DateTimeFormat('en-AU', { day: 'numeric', month: 'short', year: 'numeric' });

/** "3 Mar 2026"; an unreadable value is shown as given, nothing as an empty text. */
export function shownDate(value: unknown): string {
  if (typeof value !== 'string' || !value.trim()) return '';
  const day = formatDay(value);
  if (day) return day;
  const time = Date.parse(value);
  return Number.isNaN(time) ? value : INSTANT.format(new Date(time));
}
