// What the schedule of values editor costs on the page thread with a 5,000-line schedule: the tree,
// locks and section totals it derives on every change (and the rows it shows), a 5,000-row CSV
// import (reading, placing every row, checking budget codes, merging), moving a line (the new
// orders plus the tree derived again), and for comparison the .xlsx export and import of the same
// schedule.
//
//   node bench/sov/sov-bench.mjs [--lines 5000] [--repeat 20]
//
// Runs the editor's own modules from client/commercial/sov, bundled on the fly with the client's
// esbuild, in Node (no browser, no rendering). The client's packages must be installed.

import { performance } from 'node:perf_hooks';
import { pathToFileURL } from 'node:url';
import { join } from 'node:path';
import { bundleClientModules, clientDir, clientRequire, loadAverage, option, random, referenceLoop } from '../support/bundle.mjs';

const LINES = Number(option('lines', '5000'));
const REPEAT = Number(option('repeat', '20'));

// The modules as the page runs them. `$foundation` is the client's alias; the spreadsheet packages
// stay outside the bundle and load from the client's node_modules, as the page loads them lazily.
async function loadModules() {
  const entry = `
    export * from './tree';
    export * from './totals';
    export * from './locking';
    export * from './moves';
    export * from './import-parse';
    export * from './spreadsheet-read';
    export * from './spreadsheet-write';
  `;
  return bundleClientModules({
    name: 'sov-bench',
    folder: 'commercial/sov',
    entry,
    plugins: [
      {
        name: 'client-paths',
        setup(build) {
          build.onResolve({ filter: /^\$foundation\// }, (args) => ({ path: join(clientDir, 'foundation', `${args.path.slice('$foundation/'.length)}.ts`) }));
          build.onResolve({ filter: /^(exceljs|@e965\/xlsx)$/ }, (args) => ({
            // The reader's ES module build, as the page imports it; the writer's Node build.
            path: pathToFileURL(args.path === '@e965/xlsx' ? join(clientDir, 'node_modules/@e965/xlsx/xlsx.mjs') : clientRequire.resolve(args.path)).href,
            external: true
          }));
        }
      }
    ]
  });
}

const WORDS = ['Excavation', 'Formwork', 'Concrete', 'Reinforcement', 'Steel', 'Blockwork', 'Roofing', 'Glazing', 'Plaster', 'Tiling', 'Joinery', 'Painting', 'Hydraulic', 'Electrical', 'Mechanical', 'Landscaping'];
const UNITS = ['m', 'm2', 'm3', 't', 'no', 'item', 'hr'];
const COST_CODES = Array.from({ length: 40 }, (_, at) => ({ code: String(at + 1).padStart(2, '0'), name: WORDS[at % WORDS.length], level: 0 }));
const COST_TYPES = ['MAT', 'LAB', 'SUB', 'PLT'].map((code) => ({ code, name: code }));

/**
 * A schedule of `count` lines in three levels, as a large contract has them: top sections, sub-
 * sections of about a dozen items each, and a few items at the root. Returned in file order.
 */
function makeSchedule(count) {
  const next = random(count);
  const pick = (list) => list[Math.floor(next() * list.length)];
  const rows = [];
  const lines = [];
  let id = 0;
  const newId = () => `l${(id += 1)}`;
  const addItem = (parentId, number, level, order) => {
    const quantity = Math.round(next() * 1000) / 10;
    const rate = Math.round(next() * 50000) / 100 * (next() < 0.03 ? -1 : 1);
    const budgetCode = `${pick(COST_CODES).code}.${pick(COST_TYPES).code}`;
    const description = `${pick(WORDS)} ${pick(WORDS).toLowerCase()} ${number}`;
    const unit = pick(UNITS);
    lines.push({ id: newId(), type: 'item', parentId, itemNumber: number, description, level, order, quantity, rate, unitOfMeasure: unit, totalValue: quantity * rate, budgetCode, taxRateId: 'gst' });
    rows.push(['Item', number, description, String(quantity), unit, rate.toFixed(2), budgetCode]);
  };
  const addSection = (parentId, number, level, order) => {
    const line = { id: newId(), type: 'section', parentId, itemNumber: number, description: `${pick(WORDS)} works`, level, order };
    lines.push(line);
    rows.push(['Section', number, line.description, '', '', '', '']);
    return line.id;
  };
  let top = 0;
  while (lines.length < count) {
    top += 1;
    const section = addSection(null, String(top), 0, top - 1);
    for (let sub = 1; sub <= 4 && lines.length < count; sub += 1) {
      const subsection = addSection(section, `${top}.${sub}`, 1, sub - 1);
      for (let item = 1; item <= 11 && lines.length < count; item += 1) addItem(subsection, `${top}.${sub}.${item}`, 2, item - 1);
    }
  }
  const header = ['Type', 'Item Number', 'Description', 'Quantity', 'Unit', 'Rate', 'Budget Code'];
  const quote = (cell) => (/[",\n]/.test(cell) ? `"${cell.replace(/"/g, '""')}"` : cell);
  const csv = [header, ...rows].map((row) => row.map(quote).join(',')).join('\n');
  return { lines, csv };
}

function percentile(samples, share) {
  const sorted = [...samples].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.ceil(share * sorted.length) - 1)];
}

async function measure(rounds, step) {
  const samples = [];
  // The first rounds warm the JIT and are not counted.
  for (let round = 0; round < rounds + 3; round += 1) {
    const start = performance.now();
    await step(round);
    const taken = performance.now() - start;
    if (round >= 3) samples.push(taken);
    await new Promise((resolve) => setImmediate(resolve));
  }
  return { median: percentile(samples, 0.5), p95: percentile(samples, 0.95) };
}

const sov = await loadModules();
const { lines, csv } = makeSchedule(LINES);
const claimed = new Set(lines.filter((line) => line.type === 'item').filter((_, at) => at % 97 === 0).map((line) => line.id));
const options = { enableBudgetCodes: true, costCodes: COST_CODES, costTypes: COST_TYPES };

/** What the editor derives from its lines on every change, and the rows it shows. */
function deriveAll(list) {
  const index = sov.buildIndex(list);
  const locked = sov.lockedIds(index, claimed);
  const totals = sov.sectionTotals(index);
  const rows = sov.visibleRows(index, new Set());
  return { index, locked, totals, rows };
}

const { index: baseIndex, locked: baseLocked } = deriveAll(lines);
const middleItem = lines.filter((line) => line.type === 'item')[Math.floor(LINES / 3)];
const targetSection = lines.filter((line) => line.type === 'section' && line.level === 1)[20];
const workbook = await sov.writeScheduleWorkbook(baseIndex, { requireRate: true, enableBudgetCodes: true });

const scenarios = [
  { name: 'tree, locks and totals (every change)', aim: 50, rounds: REPEAT, run: () => deriveAll(lines) },
  {
    name: 'import 5,000-row CSV (read, place, check codes, merge)',
    aim: 500,
    rounds: REPEAT,
    run: () => {
      const parsed = sov.parseScheduleRows(sov.parseCsv(csv), options);
      if (!parsed.ok) throw new Error(parsed.message);
      const merged = sov.mergeImport(lines, baseIndex, baseLocked, parsed.result.lines, 'replace');
      deriveAll(merged);
    }
  },
  {
    name: 'move a line up, then into another section, tree again',
    aim: 50,
    rounds: REPEAT,
    run: () => {
      const moved = sov.moveLine(lines, baseIndex, baseLocked, middleItem.id, 'up');
      const placed = sov.relocate(moved, sov.buildIndex(moved), baseLocked, middleItem.id, targetSection.id, 3);
      deriveAll(placed);
    }
  },
  { name: 'export .xlsx (for comparison)', rounds: Math.max(3, Math.floor(REPEAT / 4)), run: () => sov.writeScheduleWorkbook(baseIndex, { requireRate: true, enableBudgetCodes: true }) },
  {
    name: 'import the exported .xlsx (for comparison)',
    rounds: Math.max(3, Math.floor(REPEAT / 4)),
    run: async () => {
      const read = await sov.readWorkbookRows(workbook.data);
      if (!read.ok) throw new Error(read.message);
      const parsed = sov.parseScheduleRows(read.rows, options);
      if (!parsed.ok || parsed.result.lines.length !== LINES) throw new Error('the exported workbook did not read back whole');
    }
  }
];

const pad = (value, width) => String(value).padEnd(width);
const padStart = (value, width) => String(value).padStart(width);
console.log(`schedule of values benchmark: Node ${process.version}, ${LINES} lines (${claimed.size} claimed), ${REPEAT} rounds`);
console.log(
  `machine: load average ${loadAverage()}, reference loop (1e8 additions) ${referenceLoop().ms.toFixed(0)} ms`
);
console.log(`${pad('scenario', 58)}${padStart('median ms', 10)}${padStart('p95 ms', 9)}${padStart('aim ms', 8)}  result`);
for (const scenario of scenarios) {
  const { median, p95 } = await measure(scenario.rounds, scenario.run);
  const result = scenario.aim === undefined ? '' : p95 <= scenario.aim ? 'within' : median <= scenario.aim ? 'median within, p95 over' : 'over';
  console.log(`${pad(scenario.name, 58)}${padStart(median.toFixed(2), 10)}${padStart(p95.toFixed(2), 9)}${padStart(scenario.aim ?? '-', 8)}  ${result}`);
}
