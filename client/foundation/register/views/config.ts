// What a saved view remembers of a table, and back. A view keeps the shape of the table (order,
// filters, grouping, hidden columns); the search text is a passing look-up and stays out of it.

import type { ColumnFiltersState, GroupingState, SortingState, VisibilityState } from '@tanstack/table-core';

export interface ViewConfig {
  sorting?: SortingState;
  columnFilters?: ColumnFiltersState;
  grouping?: GroupingState;
  columnVisibility?: VisibilityState;
}

/** The parts of the table's state a view sets, each always present. */
export interface ViewState {
  sorting: SortingState;
  columnFilters: ColumnFiltersState;
  grouping: GroupingState;
  columnVisibility: VisibilityState;
}

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

// Plain JSON copies: the table's state may be reactive proxies, and the service accepts only these shapes.
function sortingOf(value: unknown): SortingState {
  if (!Array.isArray(value)) return [];
  return value
    .filter((entry): entry is { id: string; desc?: unknown } => isRecord(entry) && typeof entry.id === 'string')
    .map((entry) => ({ id: entry.id, desc: entry.desc === true }));
}

function filtersOf(value: unknown): ColumnFiltersState {
  if (!Array.isArray(value)) return [];
  return value
    .filter((entry): entry is { id: string; value: unknown } => isRecord(entry) && typeof entry.id === 'string' && entry.value !== undefined)
    .map((entry) => ({ id: entry.id, value: JSON.parse(JSON.stringify(entry.value)) as unknown }));
}

function groupingOf(value: unknown): GroupingState {
  return Array.isArray(value) ? value.filter((id): id is string => typeof id === 'string') : [];
}

function visibilityOf(value: unknown): VisibilityState {
  if (!isRecord(value)) return {};
  return Object.fromEntries(Object.entries(value).filter((entry): entry is [string, boolean] => typeof entry[1] === 'boolean'));
}

/** The view of the current state: each part only when it holds something. */
export function configFromState(state: Partial<ViewState>): ViewConfig {
  const config: ViewConfig = {};
  const sorting = sortingOf(state.sorting);
  const columnFilters = filtersOf(state.columnFilters);
  const grouping = groupingOf(state.grouping);
  const columnVisibility = visibilityOf(state.columnVisibility);
  if (sorting.length) config.sorting = sorting;
  if (columnFilters.length) config.columnFilters = columnFilters;
  if (grouping.length) config.grouping = grouping;
  if (Object.keys(columnVisibility).length) config.columnVisibility = columnVisibility;
  return config;
}

/** The state a view sets: a part the view does not hold is set to empty, not left as it was. */
export function stateFromConfig(config: unknown): ViewState {
  const source = isRecord(config) ? config : {};
  return {
    sorting: sortingOf(source.sorting),
    columnFilters: filtersOf(source.columnFilters),
    grouping: groupingOf(source.grouping),
    columnVisibility: visibilityOf(source.columnVisibility)
  };
}
