import * as XLSX from '@e965/xlsx';
import { describe, expect, it } from 'vitest';
import { parseScheduleRows } from './import-parse';
import { importFileKind, readImportRows, readWorkbookRows } from './spreadsheet-read';
import { writeScheduleWorkbook } from './spreadsheet-write';
import { item, section } from './test-lines';
import { buildIndex } from './tree';

const named = (parts: BlobPart[], name: string) => Object.assign(new Blob(parts), { name });

describe('importFileKind', () => {
  it.each([
    ['schedule.CSV', 'csv'],
    ['schedule.xlsx', 'workbook'],
    ['old.xls', 'workbook'],
    ['schedule.ods', null],
    ['xlsx', null]
  ])('%s is %s', (name, kind) => {
    expect(importFileKind(name)).toBe(kind);
  });
});

describe('readImportRows', () => {
  it('refuses a file that is neither a workbook nor CSV', async () => {
    expect(await readImportRows(named(['x'], 'notes.txt'))).toEqual({
      ok: false,
      message: 'Please select an Excel (.xlsx, .xls) or CSV (.csv) file'
    });
  });

  it('reads a CSV file', async () => {
    expect(await readImportRows(named(['Description,Qty\r\nPipe 12" dia,3'], 'a.csv'))).toEqual({
      ok: true,
      rows: [
        ['Description', 'Qty'],
        ['Pipe 12" dia', '3']
      ]
    });
  });

  it('reads back a workbook the export wrote, into the same schedule', async () => {
    const lines = [
      section('s', null, 0, { description: 'Earthworks' }),
      item('a', 's', 0, { description: 'Cut', quantity: 1250.5, rate: 2.25, totalValue: 2813.625, unitOfMeasure: 'm3', budgetCode: '04.MAT' }),
      item('b', null, 1, { description: 'Credit', quantity: 1, rate: -300, totalValue: -300 })
    ];
    const written = await writeScheduleWorkbook(buildIndex(lines), { requireRate: true, enableBudgetCodes: true });
    const read = await readImportRows(named([written.data], written.fileName));
    if (!read.ok) throw new Error(read.message);
    const parsed = parseScheduleRows(read.rows, {
      enableBudgetCodes: true,
      costCodes: [{ code: '04', name: 'Concrete', level: 0 }],
      costTypes: [{ code: 'MAT', name: 'Material' }]
    });
    if (!parsed.ok) throw new Error(parsed.message);
    expect(parsed.result.warnings).toEqual([]);
    expect(parsed.result.lines.map(({ type, itemNumber, description, quantity, rate, totalValue, unitOfMeasure, budgetCode, level }) => ({
      type,
      itemNumber,
      description,
      level,
      ...(type === 'item' ? { quantity, rate, totalValue, unitOfMeasure, budgetCode } : {})
    }))).toEqual([
      { type: 'section', itemNumber: '1', description: 'Earthworks', level: 0 },
      { type: 'item', itemNumber: '1.1', description: 'Cut', level: 1, quantity: 1250.5, rate: 2.25, totalValue: 2813.625, unitOfMeasure: 'm3', budgetCode: '04.MAT' },
      { type: 'item', itemNumber: '2', description: 'Credit', level: 0, quantity: 1, rate: -300, totalValue: -300, unitOfMeasure: null, budgetCode: null }
    ]);
  });

  it('reads the first worksheet of an older .xls workbook, keeping its row numbers', async () => {
    const workbook = XLSX.utils.book_new();
    const sheet = XLSX.utils.aoa_to_sheet([]);
    XLSX.utils.sheet_add_aoa(sheet, [['Description', 'Qty'], ['Slab', 2]], { origin: 'A3' });
    XLSX.utils.book_append_sheet(workbook, sheet, 'First');
    XLSX.utils.book_append_sheet(workbook, XLSX.utils.aoa_to_sheet([['Other']]), 'Second');
    const data: ArrayBuffer = XLSX.write(workbook, { bookType: 'biff8', type: 'array' });
    const read = await readWorkbookRows(data);
    if (!read.ok) throw new Error(read.message);
    expect(read.rows.map((row) => row.join('|'))).toEqual(['|', '|', 'Description|Qty', 'Slab|2']);
  });
});
