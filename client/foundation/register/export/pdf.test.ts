import { describe, expect, it } from 'vitest';
import { buildPdf, cutCell, pdfCell, rowCountText } from './pdf';

describe('PDF export', () => {
  it('cuts a 60-character cell to its first 50 characters and "..."', () => {
    const text = 'abcdefghij'.repeat(6);
    expect(cutCell(text)).toBe(`${text.slice(0, 50)}...`);
    expect(cutCell(text)).toHaveLength(53);
  });

  it.each([
    ['x'.repeat(50), 'x'.repeat(50)],
    ['x'.repeat(51), `${'x'.repeat(50)}...`],
    ['', '']
  ])('keeps a cell of up to 50 characters whole (%#)', (text, printed) => {
    expect(cutCell(text)).toBe(printed);
  });

  it('counts characters rather than UTF-16 units, so a cut never splits one', () => {
    const emoji = '🏗';
    expect(cutCell(emoji.repeat(50))).toBe(emoji.repeat(50));
    expect(cutCell(emoji.repeat(51))).toBe(`${emoji.repeat(50)}...`);
  });

  it('prints values as the CSV does, without the spreadsheet guard', () => {
    expect([pdfCell(null), pdfCell(3), pdfCell(false), pdfCell('=A1'), pdfCell({ name: 'Acme' })]).toEqual([
      '',
      '3',
      'false',
      '=A1',
      '{"name":"Acme"}'
    ]);
  });

  it.each([
    [0, '0 rows'],
    [1, '1 row'],
    [2, '2 rows']
  ])('says %i rows as "%s"', (count, text) => {
    expect(rowCountText(count)).toBe(text);
  });

  it('produces a PDF file', async () => {
    const blob = await buildPdf({
      title: 'Directory Organisations',
      headers: ['Name', 'City'],
      rows: [
        ['Acme', 'Sydney'],
        ['x'.repeat(60), null]
      ]
    });
    expect(blob.type).toBe('application/pdf');
    const text = new TextDecoder('latin1').decode(await blob.arrayBuffer());
    expect(text.startsWith('%PDF-')).toBe(true);
    // The page content is written uncompressed, so the drawn texts can be read back.
    expect(text).toContain('(Directory Organisations)');
    expect(text).toContain('(2 rows)');
    expect(text).toContain(`(${'x'.repeat(50)}...)`);
    expect(text).not.toContain('x'.repeat(51));
  });
});
