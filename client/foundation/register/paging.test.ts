import { describe, expect, it } from 'vitest';
import { clampPageIndex, pageCount, pageRange } from './paging';

describe('paging', () => {
  it.each([
    [0, 50, 0, '0 of 0'],
    [0, 50, 230, '1–50 of 230'],
    [4, 50, 230, '201–230 of 230']
  ])('page %i of size %i over %i rows reads "%s"', (pageIndex, pageSize, rows, text) => {
    expect(pageRange(pageIndex, pageSize, rows)).toBe(text);
  });

  it('keeps the page inside the pages there are', () => {
    expect(pageCount(0, 50)).toBe(1);
    expect(clampPageIndex(9, 120, 50)).toBe(2);
    expect(clampPageIndex(1, 120, 50)).toBe(1);
  });
});
