// Files chosen for import, read as rows of text: CSV directly, Excel workbooks (.xlsx and the
// older .xls) through the spreadsheet reader, which is loaded only when a workbook is read.

import { parseCsv } from './import-parse';

export type ImportFileKind = 'csv' | 'workbook';
export type RowsRead = { ok: true; rows: string[][] } | { ok: false; message: string };

export const WRONG_FILE_TYPE = 'Please select an Excel (.xlsx, .xls) or CSV (.csv) file';
export const NO_WORKSHEET = 'Excel file must contain at least one worksheet';

export function importFileKind(fileName: string): ImportFileKind | null {
  const name = fileName.toLowerCase();
  if (name.endsWith('.csv')) return 'csv';
  if (name.endsWith('.xlsx') || name.endsWith('.xls')) return 'workbook';
  return null;
}

function cellText(value: unknown): string {
  if (value === null || value === undefined) return '';
  if (typeof value === 'number') return Number.isFinite(value) ? String(value) : '';
  return String(value);
}

/** The first worksheet of a workbook as rows of text, its row numbers kept. */
export async function readWorkbookRows(data: ArrayBuffer | Uint8Array): Promise<RowsRead> {
  const XLSX = await import('@e965/xlsx');
  const workbook = XLSX.read(data instanceof Uint8Array ? data : new Uint8Array(data), {
    type: 'array',
    cellFormula: false,
    cellHTML: false,
    cellStyles: false
  });
  const first = workbook.SheetNames[0];
  const sheet = first === undefined ? undefined : workbook.Sheets[first];
  if (!sheet) return { ok: false, message: NO_WORKSHEET };
  // Stored values rather than shown text: a shown figure can be rounded by its number format.
  const cells = XLSX.utils.sheet_to_json<unknown[]>(sheet, { header: 1, raw: true, defval: '', blankrows: true });
  const rows = cells.map((row) => row.map(cellText));
  // A sheet's range can start below its first row; blank rows in front keep the numbering.
  const top = sheet['!ref'] ? XLSX.utils.decode_range(sheet['!ref']).s.r : 0;
  return { ok: true, rows: [...Array.from({ length: top }, () => []), ...rows] };
}

/** The rows of a chosen file, or why it cannot be read. */
export async function readImportRows(file: Blob & { name: string }): Promise<RowsRead> {
  const kind = importFileKind(file.name);
  if (!kind) return { ok: false, message: WRONG_FILE_TYPE };
  if (kind === 'csv') return { ok: true, rows: parseCsv(await file.text()) };
  return readWorkbookRows(await file.arrayBuffer());
}
