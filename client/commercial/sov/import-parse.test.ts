import { describe, expect, it } from 'vitest';
import {
  cleanCell,
  exampleBudgetCodes,
  mergeImport,
  parseCsv,
  parseImportNumber,
  parseScheduleRows,
  type ImportOptions,
  type ImportResult
} from './import-parse';
import { lockedIds } from './locking';
import { item, sampleSchedule } from './test-lines';
import { buildIndex } from './tree';

const costCodes = [
  { code: '01', name: 'Preliminaries', level: 0 },
  { code: '04', name: 'Concrete', level: 0 },
  { code: '04.00', name: 'Concrete general', level: 1 },
  { code: '05', name: 'Steel', level: 0 },
  { code: '06', name: 'Carpentry', level: 0 }
];
const costTypes = [
  { code: 'MAT', name: 'Material' },
  { code: 'LAB', name: 'Labour' },
  { code: 'SUB', name: 'Subcontract' }
];

function counter() {
  let next = 0;
  return () => `id${(next += 1)}`;
}

function parse(csv: string, options: Partial<ImportOptions> = {}): ImportResult {
  const parsed = parseScheduleRows(parseCsv(csv), { enableBudgetCodes: false, costCodes: [], costTypes: [], makeId: counter(), ...options });
  if (!parsed.ok) throw new Error(parsed.message);
  return parsed.result;
}

const shape = (result: ImportResult) =>
  result.lines.map((line) => [line.type, line.itemNumber, line.parentId, line.level, line.order]);

describe('parseCsv', () => {
  it.each([
    ['plain fields', 'a,b,c', [['a', 'b', 'c']]],
    ['quoted commas and doubled quotes', '"1,250.50","say ""hi"""', [['1,250.50', 'say "hi"']]],
    ['a quote inside an unquoted field is kept', 'Pipe 12" dia,m', [['Pipe 12" dia', 'm']]],
    ['line breaks inside quotes', '"two\nlines",x', [['two\nlines', 'x']]],
    ['CRLF, a byte-order mark and blank lines kept as empty rows', '\uFEFFa,b\r\n\r\nc,d\r\n', [['a', 'b'], [''], ['c', 'd']]],
    ['empty trailing field', 'a,', [['a', '']]]
  ])('%s', (_name, text, expected) => {
    expect(parseCsv(text)).toEqual(expected);
  });
});

describe('cleanCell and parseImportNumber', () => {
  it.each([
    ['  "Concrete" ', 'Concrete'],
    ['Pipe 12" dia', 'Pipe 12" dia'],
    ['"Premium" and "Basic"', '"Premium" and "Basic"'],
    ['12"', '12"']
  ])('cleanCell(%j) = %j', (cell, expected) => {
    expect(cleanCell(cell)).toBe(expected);
  });

  it.each([
    ['1,250.50', 1250.5],
    ['$ 1 000', 1000],
    ['-$12.50', -12.5],
    ['(1,250.00)', -1250],
    ['1e-7', 1e-7],
    ['', null],
    ['-', null],
    ['n/a', null],
    ['1.2.3', null]
  ])('parseImportNumber(%j) = %s', (text, expected) => {
    expect(parseImportNumber(text)).toBe(expected);
  });
});

describe('parseScheduleRows', () => {
  it('finds columns by their aliases: Desc, Qty and Unit Price give items with totals', () => {
    const result = parse('Desc,Qty,Unit Price,UOM\nExcavation,"1,250.50",2,m3\nFill,3,$4.00,t');
    expect(result.items).toBe(2);
    expect(result.lines.map((line) => [line.description, line.quantity, line.rate, line.totalValue, line.unitOfMeasure])).toEqual([
      ['Excavation', 1250.5, 2, 2501, 'm3'],
      ['Fill', 3, 4, 12, 't']
    ]);
    expect(result.lines.map((line) => line.itemNumber)).toEqual(['1', '2']);
  });

  it('takes the first alias that matches when several columns could', () => {
    const result = parse('Name,Description,Amount,Quantity\nwrong,right,1,2');
    expect(result.lines[0]).toMatchObject({ description: 'right', quantity: 2 });
  });

  it('keeps an inch mark inside a description', () => {
    expect(parse('Description,Qty,Rate\nPipe 12" dia,1,2').lines[0].description).toBe('Pipe 12" dia');
  });

  it('places lines by their numbers, each level following the section it is under', () => {
    const result = parse(
      ['Type,Item Number,Description,Quantity,Rate', 'Section,1,Site,,', 'Section,1.1,Prep,,', 'Item,1.1.1,Clear,1,5', 'Item,1.2,Fence,2,5', 'Section,2,Build,,', 'Item,2.1,Slab,1,9'].join('\n')
    );
    expect(shape(result)).toEqual([
      ['section', '1', null, 0, 0],
      ['section', '1.1', 'id1', 1, 0],
      ['item', '1.1.1', 'id2', 2, 0],
      ['item', '1.2', 'id1', 1, 1],
      ['section', '2', null, 0, 1],
      ['item', '2.1', 'id5', 1, 0]
    ]);
    expect([result.sections, result.items, result.warnings]).toEqual([3, 3, []]);
  });

  it('puts a "2.1" before any "2" under the most recent section, with a warning', () => {
    const result = parse('Type,No,Description,Qty,Rate\nS,1,Site,,\nI,2.1,Early,1,1\nS,2,Late,,');
    expect(shape(result)[1]).toEqual(['item', '2.1', 'id1', 1, 0]);
    expect(result.warnings).toEqual(['Row 3: No parent section found for "2.1", assigned to nearest section']);
  });

  it('puts a "2.1" at the root without a warning when no section came before', () => {
    const result = parse('Type,No,Description,Qty,Rate\nI,2.1,Early,1,1\nS,2,Late,,');
    expect(shape(result)[0]).toEqual(['item', '2.1', null, 0, 0]);
    expect(result.warnings).toEqual([]);
  });

  it('puts a section whose parent is missing at the root', () => {
    expect(shape(parse('Type,No,Description\nS,1,A\nS,3.1,B'))[1]).toEqual(['section', '3.1', null, 0, 1]);
  });

  it('detects the type from the figures when the type is not recognised', () => {
    const result = parse('Type,Description,Qty,Rate,Budget Code\nheading,Walls,,,04.MAT\nwall,Brick,2,,\n,Tile,,3,');
    expect(result.lines.map((line) => [line.type, line.budgetCode ?? null])).toEqual([
      ['section', null],
      ['item', null],
      ['item', null]
    ]);
    expect(result.warnings).toEqual([
      'Row 2: Unrecognised type "heading", auto-detecting from data',
      'Row 3: Unrecognised type "wall", auto-detecting from data'
    ]);
  });

  it('reports rows without a description by their row in the file and skips empty rows', () => {
    const result = parse('Description,Qty\nA,1\n\n,,\n,5\nB,2');
    expect(result.errors).toEqual(['Row 5: Description is required']);
    expect(result.lines.map((line) => [line.description, line.itemNumber])).toEqual([
      ['A', '1'],
      ['B', '2']
    ]);
  });

  describe('budget codes', () => {
    const options = { enableBudgetCodes: true, costCodes, costTypes };
    it.each([
      ['04.MAT', '04.MAT', []],
      ['04.00.MAT', '04.00.MAT', []],
      ['MAT', null, ['"MAT" (item 1): invalid format, expected "CostCode.CostType" (e.g. "04.MAT")']],
      ['99.MAT', null, ['"99.MAT" (item 1): cost code "99" not found']],
      ['04.XYZ', null, ['"04.XYZ" (item 1): cost type "XYZ" not found']],
      ['99.XYZ', null, ['"99.XYZ" (item 1): cost code "99" not found, cost type "XYZ" not found']]
    ])('%s', (code, kept, warnings) => {
      const result = parse(`Description,Qty,Budget Code\nSlab,1,${code}`, options);
      expect(result.lines[0].budgetCode).toBe(kept);
      expect(result.warnings).toEqual(warnings);
    });

    it('are not checked without cost codes to check against', () => {
      expect(parse('Description,Qty,Code\nSlab,1,MAT', { ...options, costCodes: [] }).lines[0].budgetCode).toBe('MAT');
    });
  });

  it.each([
    ['an empty file', '', 'File must contain at least one data row'],
    ['only headers', 'Description,Qty\n\n', 'File must contain at least one data row'],
    ['no description column', 'Type,Qty,Rate\nItem,1,2', 'File must contain a "Description" column. Found headers: type, qty, rate']
  ])('fails for %s', (_name, csv, message) => {
    expect(parseScheduleRows(parseCsv(csv), { enableBudgetCodes: false, costCodes: [], costTypes: [] })).toEqual({ ok: false, message });
  });
});

describe('exampleBudgetCodes', () => {
  it('combines the first three top-level cost codes with the first two cost types, at most four', () => {
    expect(exampleBudgetCodes(costCodes, costTypes)).toEqual(['01.MAT', '01.LAB', '04.MAT', '04.LAB']);
    expect(exampleBudgetCodes([], costTypes)).toEqual([]);
  });
});

describe('mergeImport', () => {
  const imported = () => parse('Type,No,Description,Qty,Rate\nS,1,New,,\nI,1.1,Thing,1,1\nI,2,Other,1,1').lines;

  it('"Replace all" keeps claimed lines and their sections, and puts the import after them', () => {
    const lines = sampleSchedule();
    const index = buildIndex(lines);
    const merged = mergeImport(lines, index, lockedIds(index, ['1.2.1']), imported(), 'replace');
    expect(merged.map((line) => [line.id, line.order])).toEqual([
      ['1', 0],
      ['1.2', 1],
      ['1.2.1', 0],
      ['id1', 1],
      ['id2', 0],
      ['id3', 2]
    ]);
  });

  it('"Replace all" without claims replaces everything', () => {
    const lines = sampleSchedule();
    const merged = mergeImport(lines, buildIndex(lines), new Set(), imported(), 'replace');
    expect(merged.map((line) => [line.id, line.order])).toEqual([
      ['id1', 0],
      ['id2', 0],
      ['id3', 1]
    ]);
  });

  it('"Append" shifts the imported top-level lines past the highest order', () => {
    const lines = [...sampleSchedule(), item('late', null, 7.5)];
    const merged = mergeImport(lines, buildIndex(lines), new Set(), imported(), 'append');
    expect(merged).toHaveLength(9);
    expect(merged.slice(6).map((line) => [line.id, line.order])).toEqual([
      ['id1', 8.5],
      ['id2', 0],
      ['id3', 9.5]
    ]);
  });
});
