import { describe, expect, it } from 'vitest';
import { contractFileKey, fileSizeText, localFileId, previewKindOf } from './files';

describe('contract files', () => {
  it('names a local row file_{epoch ms}_{9 base-36 characters}', () => {
    expect(localFileId(1700000000123, () => 0)).toBe('file_1700000000123_000000000');
    expect(localFileId(5, () => 0.9999999)).toBe('file_5_zzzzzzzzz');
    expect(localFileId()).toMatch(/^file_\d{13}_[0-9a-z]{9}$/);
  });

  it('stores under the contract with a random id and the sanitized name', () => {
    expect(contractFileKey('c1', 'Site plan #2.pdf')).toMatch(/^contracts\/c1\/[A-Za-z0-9_-]{21}-Site-plan-2\.pdf$/);
  });

  it.each([
    [0, '0 B'],
    [1, '1 B'],
    [1023, '1023 B'],
    [1024, '1.0 KB'],
    [1536, '1.5 KB'],
    [10 * 1024 - 1, '10 KB'],
    [10 * 1024, '10 KB'],
    [15.6 * 1024, '16 KB'],
    [1024 * 1024, '1.0 MB'],
    [2.25 * 1024 * 1024, '2.3 MB'],
    [512 * 1024 * 1024, '512 MB'],
    [3 * 1024 ** 3, '3.0 GB'],
    [2048 * 1024 ** 3, '2048 GB'],
    [null, ''],
    [-1, ''],
    [Number.NaN, '']
  ])('%s bytes read %j', (bytes, text) => {
    expect(fileSizeText(bytes)).toBe(text);
  });

  it.each([
    ['plan.pdf', 'pdf'],
    ['PHOTO.JPG', 'image'],
    ['a.jpeg', 'image'],
    ['a.png', 'image'],
    ['a.gif', 'image'],
    ['a.webp', 'image'],
    ['costs.xlsx', 'sheet'],
    ['old.xls', 'sheet'],
    ['rates.csv', 'csv'],
    ['model.ifc', null],
    ['notes.docx', null],
    ['pdf', null],
    ['', null]
  ])('%s previews as %s', (name, kind) => {
    expect(previewKindOf(name)).toBe(kind);
  });
});
