// Reading a schedule from rows of text (a CSV file, or a spreadsheet's first worksheet): the
// header row names the columns, each further row becomes a section or an item, and the dotted item
// numbers place items under their sections.

import { randomId } from '$foundation/api/ids';
import { childrenOf, orderOf, type TreeIndex } from './tree';
import { lineTotal } from './totals';
import type { CostCode, CostType, ScheduleLine } from './types';

/** The header texts each field answers to, the preferred first. */
export const FIELD_ALIASES = {
  type: ['type', 'row type', 'row_type', 'rowtype', 'category'],
  itemNumber: ['item number', 'item_number', 'itemnumber', 'item no', 'item no.', 'item', 'number', 'no', 'no.', '#'],
  description: ['description', 'desc', 'title', 'name', 'item description'],
  quantity: ['quantity', 'qty', 'amount', 'qty.'],
  unitOfMeasure: ['unit of measure', 'unit_of_measure', 'unitofmeasure', 'unit', 'uom', 'units'],
  rate: ['rate', 'unit rate', 'unit_rate', 'unitrate', 'price', 'unit price', 'unit_price'],
  budgetCode: ['budget code', 'budget_code', 'budgetcode', 'cost code', 'cost_code', 'costcode', 'code']
} as const;

type Field = keyof typeof FIELD_ALIASES;

/**
 * CSV text as rows of fields. A field that starts with a double quote runs to the matching quote
 * (a doubled quote inside stands for one, and commas and line breaks are kept); a quote anywhere
 * else is an ordinary character, so `Pipe 12" dia` reads as written. Blank lines stay as empty
 * rows, so row numbers match the file's lines.
 */
export function parseCsv(text: string): string[][] {
  const rows: string[][] = [];
  let row: string[] = [];
  let field = '';
  let quoted = false;
  let fresh = true;
  const source = text.charCodeAt(0) === 0xfeff ? text.slice(1) : text;
  const endField = () => {
    row.push(field);
    field = '';
    fresh = true;
  };
  const endRow = () => {
    endField();
    rows.push(row);
    row = [];
  };
  for (let at = 0; at < source.length; at += 1) {
    const char = source[at];
    if (quoted) {
      if (char !== '"') field += char;
      else if (source[at + 1] === '"') {
        field += '"';
        at += 1;
      } else quoted = false;
    } else if (char === '"' && fresh) {
      quoted = true;
      fresh = false;
    } else if (char === ',') {
      endField();
    } else if (char === '\n' || char === '\r') {
      if (char === '\r' && source[at + 1] === '\n') at += 1;
      endRow();
    } else {
      field += char;
      fresh = false;
    }
  }
  if (!fresh || field !== '' || row.length > 0) endRow();
  return rows;
}

/**
 * A cell's text, trimmed. Quotes that enclose the whole cell (and only those) are taken off; a
 * quote inside the text is part of it.
 */
export function cleanCell(value: unknown): string {
  const text = value === null || value === undefined ? '' : String(value).trim();
  if (text.length >= 2 && text.startsWith('"') && text.endsWith('"') && !text.slice(1, -1).includes('"')) {
    return text.slice(1, -1).trim();
  }
  return text;
}

const PLAIN_NUMBER = /^[-+]?(\d+\.?\d*|\.\d+)(e[-+]?\d+)?$/i;

/**
 * A number from a cell: currency signs, thousands separators, spaces and any other characters
 * besides digits, point and minus are ignored. Accounting brackets, `(1,250.00)`, mean a negative
 * amount. Null when nothing numeric is left.
 */
export function parseImportNumber(text: string): number | null {
  let source = text.trim();
  if (PLAIN_NUMBER.test(source)) return Number(source);
  const bracketed = /^\((.*)\)$/.exec(source);
  if (bracketed) source = bracketed[1];
  const digits = source.replace(/[$,\s]/g, '').replace(/[^0-9.-]/g, '');
  if (digits === '' || digits === '-') return null;
  const value = Number(digits);
  if (!Number.isFinite(value)) return null;
  return bracketed ? -Math.abs(value) : value;
}

export interface ImportOptions {
  enableBudgetCodes: boolean;
  costCodes: readonly CostCode[];
  costTypes: readonly CostType[];
  makeId?: () => string;
}

export interface ImportResult {
  lines: ScheduleLine[];
  sections: number;
  items: number;
  errors: string[];
  warnings: string[];
}

export type ImportParse = { ok: true; result: ImportResult } | { ok: false; message: string };

export const NO_DATA_ROWS = 'File must contain at least one data row';
export const NO_DESCRIPTION_COLUMN = 'File must contain a "Description" column. Found headers: ';

const isEmptyRow = (row: readonly unknown[]) => row.every((cell) => cleanCell(cell) === '');

function columnOf(headers: readonly string[], field: Field): number {
  for (const alias of FIELD_ALIASES[field]) {
    const at = headers.indexOf(alias);
    if (at >= 0) return at;
  }
  return -1;
}

/** Why a budget code cannot be used, or null when it names a known cost code and cost type. */
function budgetCodeProblem(code: string, itemNumber: string, costCodes: ReadonlySet<string>, costTypes: ReadonlySet<string>): string | null {
  const dot = code.lastIndexOf('.');
  if (dot < 0) return `"${code}" (item ${itemNumber}): invalid format, expected "CostCode.CostType" (e.g. "04.MAT")`;
  const costCode = code.slice(0, dot);
  const costType = code.slice(dot + 1);
  const unknown: string[] = [];
  if (!costCodes.has(costCode)) unknown.push(`cost code "${costCode}" not found`);
  if (!costTypes.has(costType)) unknown.push(`cost type "${costType}" not found`);
  return unknown.length ? `"${code}" (item ${itemNumber}): ${unknown.join(', ')}` : null;
}

/**
 * Lines from rows of cells. The first row that is not empty holds the headers; rows are numbered
 * as in the file (row 1 is the file's first row).
 */
export function parseScheduleRows(rows: readonly (readonly unknown[])[], options: ImportOptions): ImportParse {
  const headerAt = rows.findIndex((row) => !isEmptyRow(row));
  const dataRows = headerAt < 0 ? [] : rows.slice(headerAt + 1).map((row, offset) => ({ row, number: headerAt + offset + 2 }));
  const filled = dataRows.filter(({ row }) => !isEmptyRow(row));
  if (filled.length === 0) return { ok: false, message: NO_DATA_ROWS };

  const headers = rows[headerAt].map((cell) => cleanCell(cell).toLowerCase());
  const column = Object.fromEntries(Object.keys(FIELD_ALIASES).map((field) => [field, columnOf(headers, field as Field)])) as Record<Field, number>;
  if (column.description < 0) return { ok: false, message: NO_DESCRIPTION_COLUMN + headers.filter(Boolean).join(', ') };

  const makeId = options.makeId ?? randomId;
  const checkCodes = options.enableBudgetCodes && options.costCodes.length > 0 && options.costTypes.length > 0;
  const knownCodes = new Set(options.costCodes.map((entry) => entry.code));
  const knownTypes = new Set(options.costTypes.map((entry) => entry.code));

  const lines: ScheduleLine[] = [];
  const errors: string[] = [];
  const warnings: string[] = [];
  const sectionsByNumber = new Map<string, ScheduleLine>();
  const nextOrder = new Map<string | null, number>();
  let latestSection: ScheduleLine | null = null;
  let sections = 0;
  let items = 0;

  for (const { row, number } of filled) {
    const cell = (field: Field) => (column[field] >= 0 ? cleanCell(row[column[field]]) : '');
    const description = cell('description');
    if (!description) {
      errors.push(`Row ${number}: Description is required`);
      continue;
    }
    const itemNumber = cell('itemNumber') || String(lines.length + 1);
    const quantity = parseImportNumber(cell('quantity'));
    const rate = parseImportNumber(cell('rate'));

    const typeText = cell('type');
    const typeWord = typeText.toLowerCase();
    let type: ScheduleLine['type'];
    if (typeWord === 'section' || typeWord === 's') type = 'section';
    else if (typeWord === 'item' || typeWord === 'i') type = 'item';
    else {
      if (column.type >= 0 && typeText) warnings.push(`Row ${number}: Unrecognised type "${typeText}", auto-detecting from data`);
      type = quantity !== null || rate !== null ? 'item' : 'section';
    }

    let parent: ScheduleLine | null = null;
    const lastDot = itemNumber.lastIndexOf('.');
    if (lastDot >= 0) {
      parent = sectionsByNumber.get(itemNumber.slice(0, lastDot)) ?? null;
      if (!parent && type === 'item' && latestSection) {
        parent = latestSection;
        warnings.push(`Row ${number}: No parent section found for "${itemNumber}", assigned to nearest section`);
      }
    }

    const parentKey = parent ? parent.id : null;
    const order = nextOrder.get(parentKey) ?? 0;
    nextOrder.set(parentKey, order + 1);
    const line: ScheduleLine = {
      id: makeId(),
      type,
      parentId: parentKey,
      itemNumber,
      description,
      // The level follows the section the line is actually under, not the dots of its number.
      level: parent ? parent.level + 1 : 0,
      order,
      quantity: null,
      rate: null,
      unitOfMeasure: null,
      totalValue: null,
      budgetCode: null,
      taxRateId: null
    };
    if (type === 'item') {
      let budgetCode: string | null = cell('budgetCode') || null;
      if (budgetCode && checkCodes) {
        const problem = budgetCodeProblem(budgetCode, itemNumber, knownCodes, knownTypes);
        if (problem) {
          warnings.push(problem);
          budgetCode = null;
        }
      }
      line.quantity = quantity;
      line.rate = rate;
      line.unitOfMeasure = cell('unitOfMeasure') || null;
      line.totalValue = lineTotal(quantity, rate);
      line.budgetCode = budgetCode;
      items += 1;
    } else {
      sectionsByNumber.set(itemNumber, line);
      latestSection = line;
      sections += 1;
    }
    lines.push(line);
  }
  return { ok: true, result: { lines, sections, items, errors, warnings } };
}

/** Budget codes to show as examples: the first three top-level cost codes with the first two cost types, at most four. */
export function exampleBudgetCodes(costCodes: readonly CostCode[], costTypes: readonly CostType[]): string[] {
  if (costCodes.length === 0 || costTypes.length === 0) return [];
  const top = Math.min(...costCodes.map((entry) => entry.level ?? 0));
  const roots = costCodes.filter((entry) => (entry.level ?? 0) === top).slice(0, 3);
  const examples: string[] = [];
  for (const costCode of roots) for (const costType of costTypes.slice(0, 2)) examples.push(`${costCode.code}.${costType.code}`);
  return examples.slice(0, 4);
}

export type ImportMode = 'replace' | 'append';

/**
 * The schedule after an import. "Replace all" keeps only the locked lines (claimed lines and the
 * sections around them); "Append" keeps everything. Either way the imported top-level lines
 * follow the kept ones.
 */
export function mergeImport(
  lines: readonly ScheduleLine[],
  index: TreeIndex,
  locked: ReadonlySet<string>,
  imported: readonly ScheduleLine[],
  mode: ImportMode
): ScheduleLine[] {
  const kept = mode === 'replace' ? lines.filter((line) => locked.has(line.id)) : [...lines];
  const keptIds = new Set(kept.map((line) => line.id));
  const keptRoots = childrenOf(index, null).filter((line) => keptIds.has(line.id));
  const shift = keptRoots.length ? keptRoots.reduce((highest, line) => Math.max(highest, orderOf(line)), -Infinity) + 1 : 0;
  return [...kept, ...imported.map((line) => (line.parentId === null && shift !== 0 ? { ...line, order: line.order + shift } : line))];
}
