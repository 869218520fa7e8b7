// Start-up time of the desktop host, median of 5 runs: from spawning the process to the first page
// script (the moment index.html is handed to the web view; its inline scripts run right after) and
// to the first command the client sends once its modules have loaded. Run under Xvfb:
//   xvfb-run -a -s "-screen 0 1920x1080x24" node bench/startup.mjs build
// Also reports the executable's size with and without the embedded client.
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';

const build = resolve(process.argv[2] ?? 'build');
const binary = join(build, 'bin', 'ostrel');
const runs = Number(process.env.RUNS ?? 5);

async function once() {
  const home = mkdtempSync(join(tmpdir(), 'ostrel-bench-'));
  const log = join(home, 'log.jsonl');
  const started = Date.now();
  const child = spawn(binary, [], {
    env: {
      ...process.env,
      HOME: home,
      XDG_CONFIG_HOME: join(home, 'config'),
      XDG_CACHE_HOME: join(home, 'cache'),
      XDG_DATA_HOME: join(home, 'data'),
      NO_AT_BRIDGE: '1',
      OSTREL_TEST_LOG: log,
      OSTREL_START_PATH: '/dev/host-check'
    },
    stdio: 'ignore'
  });
  try {
    for (let waited = 0; waited < 30000; waited += 5) {
      if (existsSync(log)) {
        const entries = readFileSync(log, 'utf8').split('\n').filter(Boolean).map((line) => JSON.parse(line));
        const page = entries.find((entry) => entry.kind === 'served' && entry.path === '/index.html');
        const command = entries.find((entry) => entry.kind === 'command');
        if (page && command) return { page: page.t - started, command: command.t - started };
      }
      await sleep(5);
    }
    throw new Error('no page script reached the host within 30 s');
  } finally {
    child.kill('SIGTERM');
    await new Promise((done) => child.on('exit', done));
  }
}

const runsDone = [];
for (let i = 0; i < runs; i++) runsDone.push(await once());
const median = (values) => values.sort((a, b) => a - b)[Math.floor(values.length / 2)];
const pages = runsDone.map((run) => run.page);
const commands = runsDone.map((run) => run.command);
// index.html's inline scripts (the theme script first) run as soon as the page is handed over.
console.log(`start-up to the first page script (index.html served): median ${median([...pages])} ms (runs: ${pages.join(', ')} ms)`);
console.log(`start-up to the client's first command (its modules loaded): median ${median([...commands])} ms (runs: ${commands.join(', ')} ms)`);

const total = statSync(binary).size;
const blob = join(build, 'host', 'app', 'ostrel_client_assets_embedded', 'client.bin');
const embedded = existsSync(blob) ? statSync(blob).size : 0;
const mb = (bytes) => (bytes / 1048576).toFixed(1);
console.log(`executable: ${mb(total)} MiB with the embedded client, ${mb(total - embedded)} MiB without (client blob ${(embedded / 1024).toFixed(0)} KiB)`);
