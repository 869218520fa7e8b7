import ExcelJS from 'exceljs';
import { describe, expect, it } from 'vitest';
import { item, sampleSchedule, section } from './test-lines';
import { buildIndex } from './tree';
import { exportRows, writeScheduleWorkbook, type ExportOptions } from './spreadsheet-write';

const all: ExportOptions = { requireRate: true, enableBudgetCodes: true };

async function readBack(data: ArrayBuffer) {
  const workbook = new ExcelJS.Workbook();
  await workbook.xlsx.load(data);
  const sheet = workbook.worksheets[0];
  const rows: unknown[][] = [];
  sheet.eachRow((row) => rows.push((row.values as unknown[]).slice(1)));
  return { workbook, sheet, rows };
}

describe('writeScheduleWorkbook', () => {
  it('writes one styled worksheet with the item numbers rewritten from the tree', async () => {
    const lines = [
      section('s', null, 0, { itemNumber: '7', description: 'Structure' }),
      item('b', 's', 2, { itemNumber: '7.9', quantity: 2, rate: -50, totalValue: -100, unitOfMeasure: 'm', budgetCode: '04.MAT' }),
      item('a', 's', 1, { itemNumber: '', description: '=HYPERLINK("x")', quantity: 1, rate: 1.5, totalValue: 1.5 }),
      item('r', null, 1, { itemNumber: 'X' })
    ];
    const written = await writeScheduleWorkbook(buildIndex(lines), all);
    expect(written.fileName).toBe('schedule-of-values.xlsx');

    const { workbook, sheet, rows } = await readBack(written.data);
    expect(workbook.worksheets.map((entry) => entry.name)).toEqual(['Schedule of Values']);
    expect(rows).toEqual([
      ['Type', 'Item Number', 'Description', 'Quantity', 'Unit of Measure', 'Rate', 'Total', 'Budget Code'],
      ['Section', '1', 'Structure'],
      ['Item', '1.1', '=HYPERLINK("x")', 1, undefined, 1.5, 1.5],
      ['Item', '1.2', 'Item b', 2, 'm', -50, -100, '04.MAT'],
      ['Item', '2', 'Item r']
    ]);
    // Text that looks like a formula stays text.
    expect(sheet.getCell('C3').type).toBe(ExcelJS.ValueType.String);

    const header = sheet.getCell('A1');
    expect(header.fill).toEqual({ type: 'pattern', pattern: 'solid', fgColor: { argb: 'FF366092' } });
    expect(header.font).toMatchObject({ bold: true, color: { argb: 'FFFFFFFF' } });
    expect(header.alignment).toMatchObject({ horizontal: 'center' });
    expect(sheet.views[0]).toMatchObject({ state: 'frozen', ySplit: 1 });
    expect(sheet.columns.map((column) => column.width)).toEqual([10, 14, 50, 12, 18, 14, 14, 16]);
  });

  it.each([
    ['rates and budget codes', all, ['Item', '1.1', 'Example Item', 10, 'm2', 100, 1000, '04.00.MAT']],
    ['neither', { requireRate: false, enableBudgetCodes: false }, ['Item', '1.1', 'Example Item', 10, 'm2']],
    ['budget codes only', { requireRate: false, enableBudgetCodes: true }, ['Item', '1.1', 'Example Item', 10, 'm2', '04.00.MAT']]
  ])('an empty schedule gives the template, with %s', async (_name, options, exampleItem) => {
    const written = await writeScheduleWorkbook(buildIndex([]), options);
    expect(written.fileName).toBe('schedule-of-values-template.xlsx');
    const { rows, sheet } = await readBack(written.data);
    expect(rows.slice(1)).toEqual([['Section', '1', 'Example Section'], exampleItem]);
    expect(sheet.columns).toHaveLength(exampleItem.length);
  });
});

describe('exportRows', () => {
  it('leaves figures off sections and the rate and budget code columns out when not used', () => {
    const rows = exportRows(buildIndex(sampleSchedule()), { requireRate: false, enableBudgetCodes: false });
    expect(rows[0]).toEqual(['Section', '1', 'Section 1', null, null]);
    expect(rows[1]).toEqual(['Item', '1.1', 'Item 1.1', 10, null]);
  });
});
