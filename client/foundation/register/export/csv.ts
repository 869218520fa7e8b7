// CSV files of a register, written so that spreadsheets open them as plain data.

import { exportText } from './values';

export const CSV_TYPE = 'text/csv;charset=utf-8;';
/** Spreadsheets read the file as UTF-8 only when it says so with a byte-order mark. */
const BYTE_ORDER_MARK = '\uFEFF';

// A spreadsheet runs a cell that starts with one of these as a formula (tab and carriage return
// are stripped by some before they look), so record text could otherwise run code on open.
const FORMULA_START = /^[=+\-@\t\r]/;
const NEEDS_QUOTES = /[",\r\n]/;

export function csvField(value: unknown): string {
  let text = exportText(value);
  if (typeof value === 'string' && FORMULA_START.test(text)) text = `'${text}`;
  return NEEDS_QUOTES.test(text) ? `"${text.replace(/"/g, '""')}"` : text;
}

/** The whole file: the byte-order mark, the header line, then one line per row, joined by line feeds. */
export function toCsv(headers: string[], rows: unknown[][]): string {
  const lines = [headers, ...rows].map((cells) => cells.map(csvField).join(','));
  return BYTE_ORDER_MARK + lines.join('\n');
}

export function csvBlob(headers: string[], rows: unknown[][]): Blob {
  return new Blob([toCsv(headers, rows)], { type: CSV_TYPE });
}
