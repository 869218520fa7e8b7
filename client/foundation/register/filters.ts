// Column filters: what a filter value means for a row, the options an option filter offers, and
// the bounds a numeric filter moves within. A filter value is one of three shapes:
//   option list   string[]            the row shows when any of its display values is listed
//   numeric range [number, number]    inclusive at both ends
//   date range    [string, string]    ISO instants of the first and last local day, both required

import type { FilterFn, Row } from '@tanstack/table-core';
import type { RegisterColumnMeta } from './columns';
import { displayValues } from './values';

export type NumericRange = [number, number];
export type DateRange = [string, string];
export type FilterValue = string[] | NumericRange | DateRange;

export function isNumericRange(value: unknown): value is NumericRange {
  return Array.isArray(value) && value.length === 2 && value.every((bound) => typeof bound === 'number' && !Number.isNaN(bound));
}

/** A filter with nothing left in it is removed rather than kept empty. */
export function isEmptyFilter(value: unknown): boolean {
  return value === undefined || value === null || value === '' || (Array.isArray(value) && value.length === 0);
}

/** Choosing a value adds it, choosing it again removes it; undefined once the last one goes. */
export function toggleOption(current: unknown, value: string): string[] | undefined {
  const list = Array.isArray(current) ? current.map(String) : [];
  const next = list.includes(value) ? list.filter((item) => item !== value) : [...list, value];
  return next.length > 0 ? next : undefined;
}

// ---- numbers -------------------------------------------------------------------------------

export function toNumber(value: unknown): number | null {
  if (typeof value === 'number') return Number.isFinite(value) ? value : null;
  if (typeof value === 'string' && value.trim() !== '') {
    const number = Number(value);
    return Number.isFinite(number) ? number : null;
  }
  return null;
}

const BYTE_UNITS = ['B', 'KB', 'MB', 'GB'] as const;

/** "1.5 KB": bytes in the largest unit up to GB that keeps the figure at or above one. */
export function formatBytes(bytes: number): string {
  let value = bytes;
  let unit = 0;
  while (Math.abs(value) >= 1024 && unit < BYTE_UNITS.length - 1) {
    value /= 1024;
    unit += 1;
  }
  return `${value.toFixed(1)} ${BYTE_UNITS[unit]}`;
}

/** A numeric bound as the editor shows it: file sizes in bytes units, other figures plainly. */
export function formatNumericBound(columnId: string, value: number): string {
  return columnId === 'size' ? formatBytes(value) : value.toLocaleString('en-AU');
}

/** The smallest and largest number in the column, or null when it holds none. */
export function numericBounds<Row>(rows: readonly Row[], read: (row: Row) => unknown): NumericRange | null {
  let min = Infinity;
  let max = -Infinity;
  for (const row of rows) {
    const number = toNumber(read(row));
    if (number === null) continue;
    if (number < min) min = number;
    if (number > max) max = number;
  }
  return min <= max ? [min, max] : null;
}

// ---- dates ---------------------------------------------------------------------------------

const DAY = /^(\d{4})-(\d{2})-(\d{2})$/;

/**
 * A cell's date as an instant. A date-only value is the local calendar day (its local midnight),
 * never UTC midnight, so a day never slips into its neighbour.
 */
export function toInstant(value: unknown): number | null {
  if (value instanceof Date) return Number.isNaN(value.getTime()) ? null : value.getTime();
  if (typeof value === 'number') return Number.isFinite(value) ? value : null;
  if (typeof value !== 'string' || value.trim() === '') return null;
  const day = DAY.exec(value.trim());
  if (day) return new Date(Number(day[1]), Number(day[2]) - 1, Number(day[3])).getTime();
  const parsed = Date.parse(value);
  return Number.isNaN(parsed) ? null : parsed;
}

/** The ISO instant of a picked day's local midnight, as date filters store their bounds. */
export function dayToIso(day: string): string | null {
  const match = DAY.exec(day.trim());
  if (!match) return null;
  const date = new Date(Number(match[1]), Number(match[2]) - 1, Number(match[3]));
  if (date.getDate() !== Number(match[3])) return null;
  return date.toISOString();
}

/** The local day (`YYYY-MM-DD`) an ISO bound falls on, for the date inputs. */
export function isoToDay(iso: string): string {
  const time = toInstant(iso);
  if (time === null) return '';
  const date = new Date(time);
  const pad = (number: number) => String(number).padStart(2, '0');
  return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
}

/** The instants a date filter spans: the start day's local midnight to the end day's 23:59:59.999. */
export function dateRangeBounds(range: unknown): [number, number] | null {
  if (!Array.isArray(range) || range.length !== 2) return null;
  const start = toInstant(range[0]);
  const end = toInstant(range[1]);
  if (start === null || end === null) return null;
  const first = new Date(start);
  first.setHours(0, 0, 0, 0);
  const last = new Date(end);
  last.setHours(23, 59, 59, 999);
  return [first.getTime(), last.getTime()];
}

// ---- the filter function -------------------------------------------------------------------

type Resolved =
  | { kind: 'numbers'; min: number; max: number }
  | { kind: 'dates'; from: number; to: number }
  | { kind: 'options'; wanted: Set<string> }
  | { kind: 'none' };

function resolve(value: unknown, meta: RegisterColumnMeta | undefined): Resolved {
  if (isNumericRange(value)) return { kind: 'numbers', min: Math.min(...value), max: Math.max(...value) };
  if (meta?.type === 'date') {
    const bounds = dateRangeBounds(value);
    return bounds ? { kind: 'dates', from: bounds[0], to: bounds[1] } : { kind: 'none' };
  }
  // A numeric column read from the address before its rows arrived holds its range as text.
  if (meta?.type === 'number' && Array.isArray(value) && value.length === 2) {
    const [min, max] = value.map(toNumber);
    if (min !== null && max !== null) return { kind: 'numbers', min: Math.min(min, max), max: Math.max(min, max) };
  }
  const list = Array.isArray(value) ? value : [value];
  return { kind: 'options', wanted: new Set(list.map(String)) };
}

/**
 * The filter function of a register column. The filter value is resolved once per filtering
 * pass (table-core calls `resolveFilterValue` before the rows), so a row costs one lookup.
 */
export function registerFilterFn<TData>(meta: RegisterColumnMeta<TData> | undefined): FilterFn<TData> {
  const filter: FilterFn<TData> = (row: Row<TData>, columnId: string, filterValue: unknown) => {
    const resolved = (filterValue as { kind?: string })?.kind ? (filterValue as Resolved) : resolve(filterValue, meta as RegisterColumnMeta);
    const value = row.getValue(columnId);
    switch (resolved.kind) {
      case 'numbers': {
        const number = toNumber(value);
        return number !== null && number >= resolved.min && number <= resolved.max;
      }
      case 'dates': {
        const time = toInstant(value);
        return time !== null && time >= resolved.from && time <= resolved.to;
      }
      case 'options':
        return displayValues(row.original, value, meta).some((text) => resolved.wanted.has(text));
      default:
        return true;
    }
  };
  filter.resolveFilterValue = (value: unknown) => resolve(value, meta as RegisterColumnMeta) as never;
  filter.autoRemove = isEmptyFilter;
  return filter;
}

// ---- options -------------------------------------------------------------------------------

export interface FilterOption {
  value: string;
  count: number;
}

const collator = new Intl.Collator('en-AU', { numeric: true, sensitivity: 'base' });

/**
 * The options of an option filter: every distinct display value over the given rows with the
 * number of rows that hold it (a row counts once per value, however often the value repeats).
 */
export function optionCounts<Row>(rows: readonly Row[], values: (row: Row) => string[]): FilterOption[] {
  const counts = new Map<string, number>();
  for (const row of rows) {
    const seen = values(row);
    for (let index = 0; index < seen.length; index += 1) {
      const text = seen[index];
      if (seen.indexOf(text) !== index) continue;
      counts.set(text, (counts.get(text) ?? 0) + 1);
    }
  }
  return [...counts].map(([value, count]) => ({ value, count })).sort((a, b) => collator.compare(a.value, b.value));
}
