// Paging: the sizes offered, and page and size as the address carries them (page 1-based).

export const PAGE_SIZES = [20, 50, 100, 200, 500] as const;
export const DEFAULT_PAGE_SIZE = 50;

/** The page size the address asks for, when it is one of the offered sizes; else the default. */
export function readPageSize(text: string | null): number {
  const size = Number(text);
  return (PAGE_SIZES as readonly number[]).includes(size) ? size : DEFAULT_PAGE_SIZE;
}

/** The 0-based page index for the address's 1-based `page`; the first page for anything else. */
export function readPageIndex(text: string | null): number {
  if (text === null || !/^\d+$/.test(text.trim())) return 0;
  const page = Number(text);
  return Number.isSafeInteger(page) && page >= 1 ? page - 1 : 0;
}

export function pageCount(rowCount: number, pageSize: number): number {
  return Math.max(1, Math.ceil(rowCount / pageSize));
}

/** A page index inside the pages there are: a page past the end shows the last one. */
export function clampPageIndex(pageIndex: number, rowCount: number, pageSize: number): number {
  return Math.min(Math.max(0, pageIndex), pageCount(rowCount, pageSize) - 1);
}

/** "1–50 of 230": the rows the page shows; "0 of 0" with none. */
export function pageRange(pageIndex: number, pageSize: number, rowCount: number): string {
  if (rowCount === 0) return '0 of 0';
  const first = pageIndex * pageSize + 1;
  const last = Math.min(rowCount, first + pageSize - 1);
  return `${first}–${last} of ${rowCount}`;
}
