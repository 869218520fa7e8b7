import { describe, expect, it } from 'vitest';
import { formatDialogSize, formatListSize } from './sizes';

describe('sizes in the attach dialog', () => {
  it.each([
    [0, '0 B'],
    [512, '512 B'],
    [1023, '1023 B'],
    [1024, '1 KB'],
    [2048, '2 KB'],
    [1536, '1.5 KB'],
    [1.5 * 1024 * 1024, '1.5 MB'],
    [1024 * 1024 - 1, '1024 KB'],
    [1024 ** 2, '1 MB'],
    [1024 ** 3, '1 GB'],
    [3 * 1024 ** 3, '3 GB'],
    [5 * 1024 ** 4, '5120 GB'],
    [null, ''],
    [-1, '']
  ])('%s bytes read "%s"', (bytes, text) => {
    expect(formatDialogSize(bytes)).toBe(text);
  });
});

describe('sizes in the attachment list', () => {
  it.each([
    [0, '0B'],
    [1023, '1023B'],
    [1024, '1KB'],
    [1536, '2KB'],
    [1024 * 1024 - 1, '1024KB'],
    [1024 * 1024, '1.0MB'],
    [2.4 * 1024 * 1024, '2.4MB'],
    [undefined, '']
  ])('%s bytes read "%s"', (bytes, text) => {
    expect(formatListSize(bytes)).toBe(text);
  });
});
