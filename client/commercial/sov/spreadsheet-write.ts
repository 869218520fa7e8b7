// The schedule as an Excel workbook, in the same layout the import reads, so an exported file can be
// edited and imported again. The workbook writer is loaded only when a file is written.

import { treeItemNumbers } from './numbering';
import type { TreeIndex } from './tree';

export interface ExportOptions {
  requireRate: boolean;
  enableBudgetCodes: boolean;
}

export type ExportCell = string | number | null;

export const SHEET_NAME = 'Schedule of Values';
export const HEADER_FILL = '366092';
export const EXPORT_FILE = 'schedule-of-values.xlsx';
export const TEMPLATE_FILE = 'schedule-of-values-template.xlsx';
export const XLSX_TYPE = 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet';
const MONEY_FORMAT = '#,##0.00';

interface Column {
  header: string;
  width: number;
  money?: boolean;
}

export function exportColumns(options: ExportOptions): Column[] {
  const columns: Column[] = [
    { header: 'Type', width: 10 },
    { header: 'Item Number', width: 14 },
    { header: 'Description', width: 50 },
    { header: 'Quantity', width: 12 },
    { header: 'Unit of Measure', width: 18 }
  ];
  if (options.requireRate) columns.push({ header: 'Rate', width: 14, money: true }, { header: 'Total', width: 14, money: true });
  if (options.enableBudgetCodes) columns.push({ header: 'Budget Code', width: 16 });
  return columns;
}

const numberOrNull = (value: number | null | undefined) => (typeof value === 'number' && Number.isFinite(value) ? value : null);

/** One row per line in shown order, numbered afresh from the tree; figures only on items. */
export function exportRows(index: TreeIndex, options: ExportOptions): ExportCell[][] {
  const numbers = treeItemNumbers(index);
  return index.ordered.map((line) => {
    const item = line.type === 'item';
    const row: ExportCell[] = [
      item ? 'Item' : 'Section',
      numbers.get(line.id) ?? '',
      line.description ?? '',
      item ? numberOrNull(line.quantity) : null,
      item ? (line.unitOfMeasure ?? null) : null
    ];
    if (options.requireRate) row.push(item ? numberOrNull(line.rate) : null, item ? numberOrNull(line.totalValue) : null);
    if (options.enableBudgetCodes) row.push(item ? (line.budgetCode ?? null) : null);
    return row;
  });
}

/** The two example rows of the template. */
export function templateRows(options: ExportOptions): ExportCell[][] {
  const item: ExportCell[] = ['Item', '1.1', 'Example Item', 10, 'm2'];
  if (options.requireRate) item.push(100, 1000);
  if (options.enableBudgetCodes) item.push('04.00.MAT');
  const section: ExportCell[] = ['Section', '1', 'Example Section', null, null];
  if (options.requireRate) section.push(null, null);
  if (options.enableBudgetCodes) section.push(null);
  return [section, item];
}

export interface WrittenWorkbook {
  fileName: string;
  data: ArrayBuffer;
}

/**
 * The workbook of a schedule, or the template when `index` is null or the schedule is empty.
 * Cells are written as typed values (text stays text), never as formulas.
 */
export async function writeScheduleWorkbook(index: TreeIndex | null, options: ExportOptions): Promise<WrittenWorkbook> {
  const template = !index || index.ordered.length === 0;
  const rows = template ? templateRows(options) : exportRows(index, options);
  const columns = exportColumns(options);

  const module = await import('exceljs');
  const ExcelJS = (module as unknown as { default?: typeof module }).default ?? module;
  const workbook = new ExcelJS.Workbook();
  const sheet = workbook.addWorksheet(SHEET_NAME, { views: [{ state: 'frozen', xSplit: 0, ySplit: 1 }] });
  sheet.columns = columns.map((column) => ({ header: column.header, width: column.width }));
  const header = sheet.getRow(1);
  header.eachCell((cell) => {
    cell.font = { bold: true, color: { argb: 'FFFFFFFF' } };
    cell.fill = { type: 'pattern', pattern: 'solid', fgColor: { argb: `FF${HEADER_FILL}` } };
    cell.alignment = { horizontal: 'center', vertical: 'middle' };
  });
  for (const values of rows) sheet.addRow(values);
  columns.forEach((column, at) => {
    if (column.money) sheet.getColumn(at + 1).numFmt = MONEY_FORMAT;
  });
  // The header keeps its own look; the money format belongs to the figures below it.
  header.eachCell((cell) => {
    cell.numFmt = 'General';
  });

  // A Node buffer in tests, an array buffer in the page: either way, a copy of just its bytes.
  const written: unknown = await workbook.xlsx.writeBuffer();
  const bytes = ArrayBuffer.isView(written)
    ? new Uint8Array(written.buffer, written.byteOffset, written.byteLength)
    : new Uint8Array(written as ArrayBuffer);
  const data = bytes.slice().buffer;
  return { fileName: template ? TEMPLATE_FILE : EXPORT_FILE, data };
}
