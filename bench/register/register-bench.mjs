// What the register table costs on the page thread at 10,000 and 50,000 rows of 12 columns:
// a keystroke in the search box, a sort, grouping and the option counts of the filter menus.
// Each step is the state change plus the row model the table renders (the current page), as the
// register derives it: core → filtered → grouped → sorted → expanded → paginated.
//
//   node bench/register/register-bench.mjs [--rows 10000,50000] [--repeat 10]
//
// Runs table-core from the client's installed packages, in Node (no browser, no rendering).

import { createRequire } from 'node:module';
import { loadavg } from 'node:os';
import { performance } from 'node:perf_hooks';
import { option, random } from '../support/bundle.mjs';

const require = createRequire(new URL('../../client/package.json', import.meta.url));
const {
  createTable,
  getCoreRowModel,
  getExpandedRowModel,
  getFacetedRowModel,
  getFacetedUniqueValues,
  getFacetedMinMaxValues,
  getFilteredRowModel,
  getGroupedRowModel,
  getPaginationRowModel,
  getSortedRowModel
} = require('@tanstack/table-core');

const ROW_COUNTS = option('rows', '10000,50000').split(',').map(Number);
const REPEAT = Number(option('repeat', '10'));
/** The page-thread budget per keystroke before the search would need a debounce. */
const KEYSTROKE_AIM_MS = { 10000: 16, 50000: 100 };

const WORDS = ['Acme', 'Crane', 'Harbour', 'Steel', 'Form', 'Works', 'Civil', 'Electrical', 'Plumbing', 'Glazing', 'Survey', 'Concrete', 'North', 'Bay', 'Ridge', 'Group'];
const STATUSES = ['open', 'closed', 'draft', 'submitted', 'approved', 'rejected'];
const DISCIPLINES = ['Architect', 'Builder', 'Electrical', 'Mechanical', 'Hydraulic', 'Structural', 'Civil', 'Landscape', 'Fire', 'Surveyor'];
const CITIES = ['Sydney', 'Melbourne', 'Brisbane', 'Perth', 'Adelaide', 'Hobart', 'Darwin', 'Canberra', 'Newcastle', 'Geelong'];
const STATES = ['NSW', 'VIC', 'QLD', 'WA', 'SA', 'TAS', 'NT', 'ACT'];
const TAGS = ['urgent', 'safety', 'defect', 'rfi', 'variation', 'hold', 'client', 'design'];

function makeRows(count) {
  const next = random(count);
  const pick = (list) => list[Math.floor(next() * list.length)];
  const rows = new Array(count);
  const start = Date.UTC(2022, 0, 1);
  for (let index = 0; index < count; index += 1) {
    const name = `${pick(WORDS)} ${pick(WORDS)} ${pick(WORDS)} Pty Ltd`;
    rows[index] = {
      id: index + 1,
      number: `RG-${String(index + 1).padStart(5, '0')}`,
      name,
      status: pick(STATUSES),
      discipline: pick(DISCIPLINES),
      tags: TAGS.filter(() => next() < 0.2),
      contactName: `${pick(WORDS)} ${pick(WORDS)}`,
      email: `${name.split(' ')[0].toLowerCase()}${index}@example.com`,
      city: pick(CITIES),
      state: pick(STATES),
      value: Math.round(next() * 5_000_000) / 100,
      createdAt: new Date(start + Math.floor(next() * 1000) * 86_400_000).toISOString()
    };
  }
  return rows;
}

// The register's filter kinds: text contains, option sets (several values per cell for
// multi-value columns), numeric range and an inclusive date range.
const textFilter = (row, id, value) => String(row.getValue(id) ?? '').toLowerCase().includes(String(value).toLowerCase());
const optionFilter = (row, id, values) => {
  const cell = row.getValue(id);
  return Array.isArray(cell) ? cell.some((entry) => values.includes(entry)) : values.includes(cell);
};
const rangeFilter = (row, id, [min, max]) => {
  const cell = Number(row.getValue(id));
  return cell >= min && cell <= max;
};
const dateFilter = (row, id, [from, to]) => {
  const cell = Date.parse(row.getValue(id));
  return cell >= Date.parse(from) && cell <= Date.parse(to);
};

// The register's search: the search column's lower-cased text is kept per row, so a keystroke
// costs one `includes` a row; the search is the global filter, limited to that column.
const searchText = new WeakMap();
const searchFilter = (row, id, needle) => {
  if (!needle) return true;
  let cached = searchText.get(row);
  if (cached === undefined) {
    cached = String(row.getValue(id) ?? '').toLowerCase();
    searchText.set(row, cached);
  }
  return cached.includes(needle);
};
searchFilter.resolveFilterValue = (value) => String(value).trim().toLowerCase();

const text = (id) => ({ accessorKey: id, filterFn: textFilter });
const columns = [
  { accessorKey: 'id', filterFn: rangeFilter },
  text('number'),
  text('name'),
  { accessorKey: 'status', filterFn: optionFilter },
  { accessorKey: 'discipline', filterFn: optionFilter },
  { accessorKey: 'tags', filterFn: optionFilter, enableSorting: false, getUniqueValues: (row) => row.tags },
  text('contactName'),
  text('email'),
  { accessorKey: 'city', filterFn: optionFilter },
  { accessorKey: 'state', filterFn: optionFilter },
  { accessorKey: 'value', filterFn: rangeFilter },
  { accessorKey: 'createdAt', filterFn: dateFilter },
  // The same dates with table-core's date comparison instead of its automatic choice.
  { id: 'createdAtByDate', accessorKey: 'createdAt', filterFn: dateFilter, sortingFn: 'datetime' }
];
const SHOWN = Object.fromEntries(columns.map((column) => [column.id ?? column.accessorKey, column.id !== 'createdAtByDate']));

// Option counts as the register takes them: over all loaded rows, each display value of a
// multi-value cell counted once per row.
function optionCounts(table, id) {
  const counts = new Map();
  for (const row of table.getPreFilteredRowModel().flatRows) {
    const value = row.getValue(id);
    for (const entry of Array.isArray(value) ? new Set(value) : [value]) counts.set(entry, (counts.get(entry) ?? 0) + 1);
  }
  return counts;
}

function makeTable(data) {
  let state;
  const table = createTable({
    data,
    columns,
    getCoreRowModel: getCoreRowModel(),
    getFilteredRowModel: getFilteredRowModel(),
    getGroupedRowModel: getGroupedRowModel(),
    getSortedRowModel: getSortedRowModel(),
    getExpandedRowModel: getExpandedRowModel(),
    getPaginationRowModel: getPaginationRowModel(),
    getFacetedRowModel: getFacetedRowModel(),
    getFacetedUniqueValues: getFacetedUniqueValues(),
    getFacetedMinMaxValues: getFacetedMinMaxValues(),
    globalFilterFn: searchFilter,
    getColumnCanGlobalFilter: (column) => column.id === 'name',
    groupedColumnMode: 'remove',
    autoResetPageIndex: false,
    autoResetExpanded: false,
    state: {},
    onStateChange: () => {},
    renderFallbackValue: null
  });
  state = { ...table.initialState, columnVisibility: SHOWN, pagination: { pageIndex: 0, pageSize: 50 } };
  const sync = () =>
    table.setOptions((previous) => ({
      ...previous,
      state,
      onStateChange: (updater) => {
        state = typeof updater === 'function' ? updater(state) : updater;
        sync();
      }
    }));
  sync();
  return {
    table,
    set(parts) {
      state = { ...state, ...parts };
      sync();
    }
  };
}

/** Renders what the table shows: the current page's rows and every visible cell value. */
function renderPage(table) {
  let cells = 0;
  for (const row of table.getRowModel().rows) {
    for (const cell of row.getVisibleCells()) {
      cell.getValue();
      cells += 1;
    }
  }
  return cells + table.getPageCount();
}

function time(step) {
  const start = performance.now();
  step();
  return performance.now() - start;
}

function percentile(samples, share) {
  const sorted = [...samples].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.ceil(share * sorted.length) - 1)];
}

// Each step ends its own task, as a keystroke or click does in the page, so work table-core
// defers to a microtask runs between steps instead of piling up over the whole run.
const nextTask = () => new Promise((resolve) => setImmediate(resolve));

async function steps(count, step) {
  const samples = [];
  for (let index = 0; index < count; index += 1) {
    samples.push(time(() => step(index)));
    await nextTask();
  }
  return samples;
}

const WORD = 'crane har';
const TYPED = [];
for (let length = 1; length <= WORD.length; length += 1) TYPED.push(WORD.slice(0, length));
for (let length = WORD.length - 1; length >= 0; length -= 1) TYPED.push(WORD.slice(0, length));

/** Types a word and deletes it again: a state change and a rendered page per keystroke. */
const typing = (filterFor) => ({ table, set }) => steps(TYPED.length, (index) => (set(filterFor(TYPED[index])), renderPage(table)));

const sortBy = (id) => ({ table, set }) => steps(4, (index) => (set({ sorting: [{ id, desc: index % 2 === 1 }] }), renderPage(table)));

const scenarios = [
  {
    name: 'keystroke: search',
    keystroke: true,
    run: typing((typed) => ({ globalFilter: typed }))
  },
  {
    name: 'keystroke: search, sorted by date, option filter',
    keystroke: true,
    prepare: ({ set }) =>
      set({ sorting: [{ id: 'createdAtByDate', desc: true }], columnFilters: [{ id: 'status', value: ['open', 'draft', 'submitted'] }] }),
    run: typing((typed) => ({ globalFilter: typed }))
  },
  {
    name: 'keystroke: uncached text column filter',
    keystroke: true,
    run: typing((typed) => ({ columnFilters: typed ? [{ id: 'contactName', value: typed }] : [] }))
  },
  { name: 'sort: text (name)', run: sortBy('name') },
  { name: 'sort: number (value)', run: sortBy('value') },
  { name: 'sort: ISO date, automatic (alphanumeric)', run: sortBy('createdAt') },
  { name: "sort: ISO date, sortingFn 'datetime'", run: sortBy('createdAtByDate') },
  {
    name: 'group: by status / city, expanded, sorted',
    run: ({ table, set }) =>
      steps(4, (index) => (set({ grouping: [index % 2 ? 'city' : 'status'], expanded: true, sorting: [{ id: 'value', desc: true }] }), renderPage(table)))
  },
  {
    name: 'option counts: 4 columns (1 multi-value), all rows',
    run: ({ table }) => steps(1, () => ['status', 'discipline', 'tags', 'city'].forEach((id) => optionCounts(table, id)))
  },
  {
    name: 'option counts: faceted over the filtered rows',
    run: ({ table, set }) =>
      steps(3, (index) => {
        // table-core's own faceting: a filter change makes every other column's counts stale.
        set({ columnFilters: [{ id: 'status', value: [['open'], ['closed', 'draft'], ['approved']][index] }] });
        for (const id of ['status', 'discipline', 'tags', 'city']) table.getColumn(id).getFacetedUniqueValues();
      })
  }
];

async function measure(rows, scenario) {
  const samples = [];
  // The first rounds warm the JIT and are not counted.
  for (let round = 0; round < REPEAT + 3; round += 1) {
    const subject = makeTable(rows);
    renderPage(subject.table);
    scenario.prepare?.(subject);
    renderPage(subject.table);
    const taken = await scenario.run(subject);
    await nextTask();
    if (round >= 3) samples.push(...taken);
  }
  return { median: percentile(samples, 0.5), p95: percentile(samples, 0.95), count: samples.length };
}

const pad = (value, width) => String(value).padEnd(width);
const padStart = (value, width) => String(value).padStart(width);
// A fixed piece of work, so figures taken on a busy machine can be told from slow code.
function referenceLoop() {
  const start = performance.now();
  let sum = 0;
  for (let index = 0; index < 1e8; index += 1) sum += index;
  return { ms: performance.now() - start, sum };
}

console.log(`register table benchmark: Node ${process.version}, ${REPEAT} rounds per scenario, page size 50`);
console.log(
  `machine: load average ${loadavg()
    .map((value) => value.toFixed(2))
    .join(' ')}, reference loop (1e8 additions) ${referenceLoop().ms.toFixed(0)} ms`
);
console.log(`${pad('rows', 7)}${pad('scenario', 52)}${padStart('median ms', 10)}${padStart('p95 ms', 9)}${padStart('aim ms', 8)}  result`);
for (const count of ROW_COUNTS) {
  const rows = makeRows(count);
  const aim = KEYSTROKE_AIM_MS[count] ?? (count <= 10000 ? 16 : 100);
  for (const scenario of scenarios) {
    const { median, p95 } = await measure(rows, scenario);
    const result = p95 <= aim ? 'within' : median <= aim ? 'median within, p95 over' : 'over';
    const line = `${pad(count, 7)}${pad(scenario.name, 52)}${padStart(median.toFixed(2), 10)}${padStart(p95.toFixed(2), 9)}${padStart(aim, 8)}  ${result}`;

    console.log(line);
  }
}
