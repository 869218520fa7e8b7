// The table's state in the page address, so a filtered register can be bookmarked or shared:
// `search`, one `filter_{columnId}` per filter (values joined by commas), `page` (1-based) and
// `size`. A value that itself holds a comma or a backslash is written with backslash escapes
// (`a\,b`), so it comes back as one value while plain values stay readable (`open,closed`).

import type { ColumnFiltersState } from '@tanstack/table-core';
import { isNumericRange, toNumber } from './filters';
import { readPageIndex, readPageSize } from './paging';

export const SEARCH_PARAM = 'search';
export const PAGE_PARAM = 'page';
export const SIZE_PARAM = 'size';
export const FILTER_PREFIX = 'filter_';

/** What the address codec needs to know of a column. */
export interface AddressColumn {
  id: string;
  /** The column holds numbers: two values are read back as a numeric range. */
  numeric: boolean;
}

export interface AddressState {
  search: string;
  columnFilters: ColumnFiltersState;
  pageIndex: number;
  pageSize: number;
}

export function escapeValue(value: string): string {
  return value.replace(/[\\,]/g, (character) => `\\${character}`);
}

/** Splits on commas that are not escaped; empty parts are dropped. */
export function splitValues(text: string): string[] {
  const values: string[] = [];
  let current = '';
  for (let index = 0; index < text.length; index += 1) {
    const character = text[index];
    if (character === '\\' && index + 1 < text.length) {
      current += text[index + 1];
      index += 1;
    } else if (character === ',') {
      values.push(current);
      current = '';
    } else {
      current += character;
    }
  }
  values.push(current);
  return values.filter((value) => value !== '');
}

/** A filter value as its address parameter reads: escaped values joined by commas. */
export function encodeFilterValue(value: unknown): string {
  const list = Array.isArray(value) ? value : [value];
  return list
    .filter((item) => item !== undefined && item !== null)
    .map((item) => (typeof item === 'number' ? String(item) : escapeValue(String(item))))
    .join(',');
}

/** A filter parameter's value: a numeric range on a numeric column given two numbers, else the list. */
export function decodeFilterValue(text: string, numeric: boolean): string[] | [number, number] {
  const values = splitValues(text);
  if (numeric && values.length === 2) {
    const bounds = values.map(toNumber);
    if (bounds[0] !== null && bounds[1] !== null) return [bounds[0], bounds[1]];
  }
  return values;
}

/** The table state the address holds; parameters of columns the table does not have are ignored. */
export function readAddress(params: URLSearchParams, columns: readonly AddressColumn[]): AddressState {
  const columnFilters: ColumnFiltersState = [];
  for (const column of columns) {
    const text = params.get(FILTER_PREFIX + column.id);
    if (text === null) continue;
    const value = decodeFilterValue(text, column.numeric);
    if (value.length > 0) columnFilters.push({ id: column.id, value });
  }
  return {
    search: params.get(SEARCH_PARAM) ?? '',
    columnFilters,
    pageIndex: readPageIndex(params.get(PAGE_PARAM)),
    pageSize: readPageSize(params.get(SIZE_PARAM))
  };
}

/** Replaces every `filter_` parameter with the given filters. */
export function writeFilters(params: URLSearchParams, filters: ColumnFiltersState): void {
  for (const name of [...params.keys()]) if (name.startsWith(FILTER_PREFIX)) params.delete(name);
  for (const filter of filters) {
    const text = isNumericRange(filter.value) ? filter.value.join(',') : encodeFilterValue(filter.value);
    if (text !== '') params.set(FILTER_PREFIX + filter.id, text);
  }
}

export function writeSearch(params: URLSearchParams, search: string): void {
  if (search) params.set(SEARCH_PARAM, search);
  else params.delete(SEARCH_PARAM);
}

export function writePaging(params: URLSearchParams, pageIndex: number, pageSize: number): void {
  params.set(PAGE_PARAM, String(pageIndex + 1));
  params.set(SIZE_PARAM, String(pageSize));
}

/** Removes everything the table writes, leaving the page's other parameters. */
export function clearTableParams(params: URLSearchParams): void {
  for (const name of [...params.keys()]) {
    if (name.startsWith(FILTER_PREFIX) || name === SEARCH_PARAM || name === PAGE_PARAM || name === SIZE_PARAM) params.delete(name);
  }
}

/** True when the address carries any of the table's parameters. */
export function hasTableParams(params: URLSearchParams): boolean {
  return [...params.keys()].some(
    (name) => name.startsWith(FILTER_PREFIX) || name === SEARCH_PARAM || name === PAGE_PARAM || name === SIZE_PARAM
  );
}

/**
 * The address with the given query. Commas are left readable: a query may hold them as they are,
 * and a comma inside a value is already escaped with a backslash.
 */
export function addressWith(url: URL, params: URLSearchParams): string {
  const query = params.toString().replaceAll('%2C', ',');
  return `${url.pathname}${query ? `?${query}` : ''}${url.hash}`;
}
