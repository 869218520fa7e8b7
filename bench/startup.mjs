// Start-up time of the desktop host: from spawning the process to the first command a page script
// sends (the development page's first check), median of 5 runs. Run under Xvfb:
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
        const first = readFileSync(log, 'utf8').split('\n').find(Boolean);
        if (first) return JSON.parse(first).t - started;
      }
      await sleep(5);
    }
    throw new Error('no page script reached the host within 30 s');
  } finally {
    child.kill('SIGTERM');
    await new Promise((done) => child.on('exit', done));
  }
}

const times = [];
for (let i = 0; i < runs; i++) times.push(await once());
times.sort((a, b) => a - b);
console.log(`start-up to first page script: median ${times[Math.floor(times.length / 2)]} ms (runs: ${times.join(', ')} ms)`);

const total = statSync(binary).size;
const blob = join(build, 'host', 'app', 'ostrel_client_assets_embedded', 'client.bin');
const embedded = existsSync(blob) ? statSync(blob).size : 0;
const mb = (bytes) => (bytes / 1048576).toFixed(1);
console.log(`executable: ${mb(total)} MiB with the embedded client, ${mb(total - embedded)} MiB without (client blob ${(embedded / 1024).toFixed(0)} KiB)`);
