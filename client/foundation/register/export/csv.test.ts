import { afterEach, describe, expect, it } from 'vitest';
import { CSV_TYPE, csvBlob, csvField, toCsv } from './csv';

const environment = (globalThis as unknown as { process: { env: Record<string, string | undefined> } }).process.env;
const zone = environment.TZ;

describe('CSV export', () => {
  afterEach(() => {
    environment.TZ = zone;
  });

  it.each([
    ['plain text', 'Acme Pty Ltd', 'Acme Pty Ltd'],
    ['a comma', 'Smith, Jones & Co', '"Smith, Jones & Co"'],
    ['a double quote', 'The "big" job', '"The ""big"" job"'],
    ['a line feed', 'line one\nline two', '"line one\nline two"'],
    ['a carriage return', 'a\r\nb', '"a\r\nb"'],
    ['surrounding spaces', '  kept  ', '  kept  '],
    ['an empty string', '', ''],
    ['a formula', '=SUM(A1:A9)', "'=SUM(A1:A9)"],
    ['a plus', '+61 2 9999 0000', "'+61 2 9999 0000"],
    ['a minus', '-1+2', "'-1+2"],
    ['an at sign', '@cmd', "'@cmd"],
    ['a leading tab', '\t=1', "'\t=1"],
    ['a leading carriage return', '\r=1', `"'\r=1"`],
    ['a formula with a comma', '=HYPERLINK("http://x","y")', `"'=HYPERLINK(""http://x"",""y"")"`],
    ['an equals sign later on', 'a=b', 'a=b'],
    ['a number', 1234.5, '1234.5'],
    ['a negative number', -42, '-42'],
    ['zero', 0, '0'],
    ['true', true, 'true'],
    ['false', false, 'false'],
    ['null', null, ''],
    ['undefined', undefined, ''],
    ['an object', { name: 'Acme', id: 7 }, '"{""name"":""Acme"",""id"":7}"'],
    ['an array', ['open', 'closed'], '"[""open"",""closed""]"'],
    ['an invalid date', new Date('nope'), '']
  ])('writes %s', (_case, value, field) => {
    expect(csvField(value)).toBe(field);
  });

  it.each(['Australia/Sydney', 'America/Los_Angeles'])('writes dates as the local calendar day in %s', (timeZone) => {
    environment.TZ = timeZone;
    expect(csvField(new Date(2024, 11, 5, 23, 30))).toBe('05/12/2024');
    expect(csvField(new Date(2025, 0, 1, 0, 0))).toBe('01/01/2025');
  });

  it('starts with a byte-order mark and joins lines with line feeds, a comma in a name staying in one field', () => {
    const text = toCsv(
      ['Name', 'Value', 'Open'],
      [
        ['Smith, Jones & Co', 12, true],
        ['Acme', null, false]
      ]
    );
    expect(text).toBe('\uFEFFName,Value,Open\n"Smith, Jones & Co",12,true\nAcme,,false');
  });

  it('writes only the header line when no row passes the filters', () => {
    expect(toCsv(['A', 'B'], [])).toBe('\uFEFFA,B');
  });

  it('makes a UTF-8 CSV file', async () => {
    const blob = csvBlob(['Name'], [['Émile']]);
    expect(blob.type).toBe(CSV_TYPE);
    expect(CSV_TYPE).toBe('text/csv;charset=utf-8;');
    const bytes = new Uint8Array(await blob.arrayBuffer());
    expect([...bytes.slice(0, 3)]).toEqual([0xef, 0xbb, 0xbf]);
    expect(new TextDecoder().decode(bytes)).toBe('Name\nÉmile');
  });
});
