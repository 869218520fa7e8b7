// When the table offers its reset control: whenever anything a user can change differs from how
// the register opens.

import type { ColumnFiltersState, SortingState, VisibilityState } from '@tanstack/table-core';
import { DEFAULT_PAGE_SIZE } from './paging';

export interface ResetInputs {
  columnFilters: ColumnFiltersState;
  search: string;
  /** The address carries any of the table's parameters. */
  addressHasParams: boolean;
  sorting: SortingState;
  defaultSorting: SortingState;
  pageIndex: number;
  pageSize: number;
  columnVisibility: VisibilityState;
}

export function sameSorting(a: SortingState, b: SortingState): boolean {
  return a.length === b.length && a.every((sort, index) => sort.id === b[index].id && sort.desc === b[index].desc);
}

export function hasHiddenColumns(visibility: VisibilityState): boolean {
  return Object.values(visibility).some((visible) => visible === false);
}

export function showReset(inputs: ResetInputs): boolean {
  return (
    inputs.columnFilters.length > 0 ||
    inputs.search !== '' ||
    inputs.addressHasParams ||
    !sameSorting(inputs.sorting, inputs.defaultSorting) ||
    inputs.pageIndex !== 0 ||
    inputs.pageSize !== DEFAULT_PAGE_SIZE ||
    hasHiddenColumns(inputs.columnVisibility)
  );
}
