// Date-only values are calendar days: shown as such, never shifted by the local time zone.

const DAY = /^(\d{4})-(\d{2})-(\d{2})$/;
const FORMAT = new Intl.DateTimeFormat('en-AU', { day: 'numeric', month: 'short', year: 'numeric', timeZone: 'UTC' });

/** "3 Mar 2026" for "2026-03-03"; null for nothing or a value that is not a real date. */
export function formatDay(value: string | null | undefined): string | null {
  const match = DAY.exec(value?.trim() ?? '');
  if (!match) return null;
  const [year, month, day] = [Number(match[1]), Number(match[2]), Number(match[3])];
  const date = new Date(Date.UTC(year, month - 1, day));
  if (date.getUTCFullYear() !== year || date.getUTCMonth() !== month - 1 || date.getUTCDate() !== day) return null;
  return FORMAT.format(date);
}
