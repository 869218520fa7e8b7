// How a cell's value reads as text in filters and option lists: one rule for every register.

import type { RegisterColumnMeta } from './columns';

/** A value as a person reads it: an object by its `name`, else a person's name, else its JSON. */
export function displayValue(value: unknown): string {
  if (value === null || value === undefined) return '';
  if (typeof value === 'string') return value;
  if (typeof value === 'number' || typeof value === 'boolean' || typeof value === 'bigint') return String(value);
  if (value instanceof Date) return Number.isNaN(value.getTime()) ? '' : value.toISOString();
  if (typeof value === 'object') {
    const record = value as Record<string, unknown>;
    if (typeof record.name === 'string' && record.name) return record.name;
    const first = typeof record.firstName === 'string' ? record.firstName : '';
    const last = typeof record.lastName === 'string' ? record.lastName : '';
    if (first || last) return `${first} ${last}`.trim();
    try {
      return JSON.stringify(value);
    } catch {
      return String(value);
    }
  }
  return String(value);
}

/**
 * Every text a cell offers to option filters: the register's own names for a multi-value cell,
 * each element of an array, or the value itself. Empty texts are left out: they cannot be chosen.
 */
export function displayValues<Row>(row: Row, value: unknown, meta: RegisterColumnMeta<Row> | undefined): string[] {
  let texts: string[];
  if (meta?.isMultiValue && meta.getDisplayValues) texts = meta.getDisplayValues(row);
  else if (Array.isArray(value)) texts = value.map(displayValue);
  else texts = [displayValue(value)];
  return texts.filter((text) => text !== '');
}
