// What one scheduling run of a program costs on the page thread: the forward and backward passes,
// float, summaries and the stored dates to update, for programs of 1,000, 10,000 and 50,000 tasks.
// Two shapes: a pure finish-to-start chain on one calendar, and a realistic mix (phases and groups
// of summaries, all four link types with lags and leads, constraints, a few manual tasks, three
// calendars with public holidays and a Christmas shutdown). For comparison the same passes run once
// more with the plain day-stepping arithmetic the tests hold the scheduler against.
//
//   node bench/program/schedule-bench.mjs [--sizes 1000,10000,50000] [--repeat 15] [--stepping 10000]
//
// Runs the scheduler's own modules from client/planning/program, bundled on the fly with the client's
// esbuild, in Node (no browser). The client's packages must be installed.

import { performance } from 'node:perf_hooks';
import { bundleClientModules, loadAverage, option, random, referenceLoop } from '../support/bundle.mjs';

const SIZES = option('sizes', '1000,10000,50000').split(',').map(Number);
const REPEAT = Number(option('repeat', '15'));
const STEPPING_SIZES = option('stepping', '1000,10000')
  .split(',')
  .map(Number)
  .filter((size) => size > 0);
const AIM_AT_10000 = 30;

async function loadModules() {
  const entry = `
    export { applyScheduledDates, scheduleProgram } from './scheduler';
    export { oracleCalendar } from './calendar-oracle.testing';
    export { link, task } from './program-fixtures.testing';
  `;
  return bundleClientModules({ name: 'schedule-bench', folder: 'planning/program', entry });
}

const day = (text) => Date.parse(`${text}T00:00:00Z`) / 86_400_000;
const text = (dayNumber) => new Date(dayNumber * 86_400_000).toISOString().slice(0, 10);
const START = '2026-03-02';

// The tests' own builders, so the bench's tasks and links have the fields the app's have.
const newTask = (id, fields) => program.task(id, fields);
const newLink = (fromTaskId, toTaskId, type, lagDays) => program.link(fromTaskId, toTaskId, type, lagDays);

const pattern = (workingDays) => ({ workingDays, hoursPerDay: 8, startHour: '07:00', endHour: '15:00' });

/** Public holidays and a two-week Christmas shutdown for each of the next 60 years. */
function holidays(calendarId, withShutdown) {
  const list = [];
  for (let year = 2026; year < 2086; year += 1) {
    for (const date of ['01-01', '01-26', '04-25', '06-08', '10-05', '12-25', '12-26']) {
      list.push({ id: `${calendarId}-${year}-${date}`, calendarId, startDate: `${year}-${date}`, endDate: `${year}-${date}`, description: null, isNonWorking: true });
    }
    if (withShutdown) {
      list.push({ id: `${calendarId}-${year}-shut`, calendarId, startDate: `${year}-12-20`, endDate: `${year + 1}-01-09`, description: 'Christmas Shutdown', isNonWorking: true });
    }
  }
  // A working Saturday now and then, to catch up.
  list.push({ id: `${calendarId}-catch-up`, calendarId, startDate: '2026-05-16', endDate: '2026-05-16', description: null, isNonWorking: false });
  return list;
}

function chainProgram(count) {
  const next = random(count);
  const tasks = [];
  const dependencies = [];
  for (let index = 0; index < count; index += 1) {
    tasks.push(newTask(`t${index}`, { duration: 1 + Math.floor(next() * 5), sortOrder: String(index) }));
    if (index > 0) dependencies.push(newLink(`t${index - 1}`, `t${index}`));
  }
  return { tasks, dependencies, calendars: [], exceptions: [], projectStartDate: START, defaultCalendarId: null, criticalPathThreshold: 0 };
}

/**
 * Phases of areas of ten-task groups (three summary levels). Within a group tasks mostly follow one
 * another; groups start from the previous group in the area and from the same group of the previous
 * area, as trades move from floor to floor. Links of all four types, leads and lags, a few
 * constraints and manual tasks, and three calendars.
 */
function mixedProgram(count) {
  const next = random(count + 7);
  const pick = (list) => list[Math.floor(next() * list.length)];
  const tasks = [];
  const dependencies = [];
  const calendars = [
    { id: 'five', programId: 'p', name: 'Standard 5-Day', workingPattern: pattern([1, 2, 3, 4, 5]), isDefault: true },
    { id: 'six', programId: 'p', name: '6-Day Week', workingPattern: pattern([1, 2, 3, 4, 5, 6]), isDefault: false },
    { id: 'seven', programId: 'p', name: '7-Day Week', workingPattern: pattern([0, 1, 2, 3, 4, 5, 6]), isDefault: false }
  ];
  const exceptions = [...holidays('five', true), ...holidays('six', true), ...holidays('seven', false)];
  let id = 0;
  const newId = () => `t${(id += 1)}`;
  let leafCount = 0;
  let previousArea = [];
  const manualIds = new Set();
  for (let phase = 0; tasks.length < count; phase += 1) {
    const phaseId = newId();
    tasks.push(newTask(phaseId, { name: `Phase ${phase + 1}`, sortOrder: String(phase) }));
    for (let area = 0; area < 8 && tasks.length < count; area += 1) {
      const areaId = newId();
      tasks.push(newTask(areaId, { parentId: phaseId, outlineLevel: 1, sortOrder: String(area) }));
      const groups = [];
      for (let group = 0; group < 6 && tasks.length < count; group += 1) {
        const groupId = newId();
        tasks.push(newTask(groupId, { parentId: areaId, outlineLevel: 2, sortOrder: String(group) }));
        const leaves = [];
        for (let leaf = 0; leaf < 10 && tasks.length < count; leaf += 1) {
          const leafId = newId();
          leafCount += 1;
          const roll = next();
          const fields = {
            parentId: groupId,
            outlineLevel: 3,
            sortOrder: String(leaf),
            duration: roll < 0.05 ? 0 : 1 + Math.floor(next() * 10),
            calendarId: roll < 0.6 ? null : roll < 0.85 ? 'six' : roll < 0.97 ? 'seven' : 'deleted-calendar'
          };
          const kind = next();
          // Manual tasks are deliveries pinned by hand: nothing leads to them, work follows them.
          const manual = kind < 0.02;
          if (manual) manualIds.add(leafId);
          if (manual) Object.assign(fields, { schedulingMode: 'manual', startDate: text(day(START) + Math.floor(next() * 400)), finishDate: null });
          else if (kind < 0.05) Object.assign(fields, { constraintType: 'snet', constraintDate: text(day(START) + Math.floor(next() * 600)) });
          else if (kind < 0.06) Object.assign(fields, { constraintType: 'fnlt', constraintDate: text(day(START) + 2500 + Math.floor(next() * 900)) });
          else if (kind < 0.08) Object.assign(fields, { constraintType: 'alap' });
          tasks.push(newTask(leafId, fields));
          if (leaves.length > 0 && !manual) {
            const type = pick(['fs', 'fs', 'fs', 'fs', 'fs', 'ss', 'ss', 'ff', 'sf']);
            const lag = next() < 0.7 ? 0 : Math.floor(next() * 7) - 2;
            dependencies.push(newLink(leaves[leaves.length - 1], leafId, type, lag));
            if (leaves.length > 2 && next() < 0.3) dependencies.push(newLink(leaves[leaves.length - 3], leafId, 'fs', 1));
          }
          leaves.push(leafId);
        }
        if (leaves.length > 0 && !manualIds.has(leaves[0])) {
          if (groups.length > 0) dependencies.push(newLink(groups[groups.length - 1].at(-1), leaves[0], 'fs', 0));
          const above = previousArea[groups.length];
          if (above) dependencies.push(newLink(above[0], leaves[0], 'ss', 5));
        }
        groups.push(leaves);
      }
      previousArea = groups.filter((leaves) => leaves.length > 0);
    }
  }
  // A link to a summary, which the scheduler ignores.
  dependencies.push(newLink(tasks[1].id, tasks[tasks.length - 1].id));
  return { program: { tasks, dependencies, calendars, exceptions, projectStartDate: START, defaultCalendarId: 'five', criticalPathThreshold: 0 }, leafCount };
}

function percentile(samples, share) {
  const sorted = [...samples].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.ceil(share * sorted.length) - 1)];
}

function measure(rounds, step) {
  const samples = [];
  let last;
  // The first rounds warm the JIT and are not counted.
  for (let round = 0; round < rounds + 3; round += 1) {
    const start = performance.now();
    last = step();
    const taken = performance.now() - start;
    if (round >= 3) samples.push(taken);
  }
  return { median: percentile(samples, 0.5), p95: percentile(samples, 0.95), least: Math.min(...samples), last };
}

const program = await loadModules();
const pad = (value, width) => String(value).padEnd(width);
const padStart = (value, width) => String(value).padStart(width);
console.log(`scheduler benchmark: Node ${process.version}, sizes ${SIZES.join(', ')}, ${REPEAT} rounds (median and p95 of each)`);
console.log(
  `machine: load average ${loadAverage()}, reference loop (1e8 additions) ${referenceLoop().ms.toFixed(0)} ms`
);
console.log(`${pad('program', 46)}${padStart('median ms', 10)}${padStart('p95 ms', 9)}${padStart('min ms', 9)}${padStart('µs/task', 9)}  notes`);
const row = (name, { median, p95, least }, size, notes) =>
  console.log(
    `${pad(name, 46)}${padStart(median.toFixed(2), 10)}${padStart(p95 === undefined ? '-' : p95.toFixed(2), 9)}${padStart(least.toFixed(2), 9)}${padStart(((median * 1000) / size).toFixed(2), 9)}  ${notes.join(', ')}`
  );

for (const size of SIZES) {
  const chain = chainProgram(size);
  const { program: mixed, leafCount } = mixedProgram(size);
  for (const [name, input] of [
    [`chain of ${size} tasks`, chain],
    [`mix of ${size} tasks (${leafCount} leaves)`, mixed]
  ]) {
    const first = measure(REPEAT, () => program.scheduleProgram(input));
    const { last } = first;
    const finish = [...last.results.values()].reduce((latest, result) => (result.earlyFinish && result.earlyFinish > latest ? result.earlyFinish : latest), '');
    const notes = [`finish ${finish}`, `${last.warnings.length} warnings`, `${last.updates.length} tasks moved`];
    if (size === 10_000) notes.push(first.median <= AIM_AT_10000 ? `aim ${AIM_AT_10000} ms: within` : `aim ${AIM_AT_10000} ms: over`);
    row(name, first, size, notes);
    // What the editor pays after an edit: the stored dates already match, so few tasks move.
    const scheduled = { ...input, tasks: program.applyScheduledDates(input.tasks, last.updates) };
    const again = measure(REPEAT, () => program.scheduleProgram(scheduled));
    row('  again, dates already stored', again, size, [`${again.last.updates.length} tasks moved`]);
    if (STEPPING_SIZES.includes(size)) {
      const stepping = measure(1, () => program.scheduleProgram(input, { calendarFactory: program.oracleCalendar }));
      const same = JSON.stringify([...stepping.last.results]) === JSON.stringify([...last.results]);
      row('  same, day-stepping arithmetic', { ...stepping, p95: undefined }, size, [same ? 'same results' : 'RESULTS DIFFER']);
    }
  }
}
console.log(`machine afterwards: load average ${loadAverage()}`);
