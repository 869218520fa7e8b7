// A small Svelte 5 adapter over table-core's `createTable`. The table's options are read through
// getters, so whatever a row model reads (the state, the rows, the columns) is tracked by the
// `$derived` that asked for it: a component derives its row models and they recompute once per
// change of what they depend on, never per render.

import {
  createTable,
  functionalUpdate,
  type RowData,
  type Table,
  type TableOptions,
  type TableOptionsResolved,
  type TableState
} from '@tanstack/table-core';

type Source = Record<PropertyKey, unknown>;

/**
 * One object whose properties read through to the sources, the last source that has a key
 * winning. Getters of the sources stay getters, so reactive reads are never taken early.
 */
export function mergeObjects<T extends object>(...sources: (object | undefined)[]): T {
  const present = sources.filter((source): source is Source => source !== undefined && source !== null);
  const merged: Source = {};
  const keys = new Set<PropertyKey>();
  for (const source of present) for (const key of Reflect.ownKeys(source)) keys.add(key);
  for (const key of keys) {
    Object.defineProperty(merged, key, {
      enumerable: true,
      configurable: true,
      get() {
        for (let index = present.length - 1; index >= 0; index -= 1) {
          if (key in present[index]) return present[index][key];
        }
        return undefined;
      }
    });
  }
  return merged as T;
}

export interface SvelteTable<TData extends RowData> {
  table: Table<TData>;
  /** The whole state; reading it tracks it. */
  readonly state: TableState;
  /** Sets several parts at once (one change, one recomputation). */
  patch(parts: Partial<TableState>): void;
}

/**
 * Options are given with getters for what changes (`get data() { return rows }`); `state` in the
 * options is the initial state. Must be called while a component initialises.
 */
export function createSvelteTable<TData extends RowData>(
  options: Omit<TableOptions<TData>, 'state' | 'onStateChange'> & { state?: Partial<TableState> }
): SvelteTable<TData> {
  const initial = options.state ?? {};
  const resolved = mergeObjects<TableOptionsResolved<TData>>(
    {
      state: {},
      onStateChange() {},
      renderFallbackValue: null,
      mergeOptions: (defaults: object, next: object) => mergeObjects(defaults, next)
    },
    options
  );
  const table = createTable(resolved);
  let state = $state.raw<TableState>({ ...table.initialState, ...initial });

  table.setOptions((previous) =>
    mergeObjects<TableOptionsResolved<TData>>(previous, options, {
      get state() {
        return state;
      },
      onStateChange: (updater: unknown) => {
        state = functionalUpdate(updater as TableState | ((old: TableState) => TableState), state);
      }
    })
  );

  return {
    table,
    get state() {
      return state;
    },
    patch(parts) {
      state = { ...state, ...parts };
    }
  };
}
