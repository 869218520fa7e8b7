// The end-to-end runner: starts one fresh service for the suite, runs the test files under
// node:test with the service's address in the environment, and stops the service at the end.
//
//   node runner.mjs <tap-file> [test files...]
//
// The tests' own HTTP requests (Playwright's request API runs in this Node process, not in the
// browser) trust the service's certificate through NODE_EXTRA_CA_CERTS, which Node reads only at
// start-up: that is why the service is started here, before the test processes exist.
import { spawn } from 'node:child_process';
import { mkdirSync, readdirSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { startService } from './service.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const [tapArgument, ...chosen] = process.argv.slice(2);
if (!tapArgument) {
  console.error('usage: node runner.mjs <tap-file> [test files...]');
  process.exit(2);
}
const tapFile = resolve(tapArgument);
const tests = chosen.length
  ? chosen.map((file) => resolve(file))
  : readdirSync(here)
      .filter((name) => name.endsWith('.test.mjs'))
      .sort()
      .map((name) => join(here, name));

mkdirSync(dirname(tapFile), { recursive: true });

let service;
try {
  service = await startService();
} catch (error) {
  // The summary counts a result file without totals as a failure; say why in it as well.
  const reason = String(error.message ?? error).replace(/\n/g, '\n# ');
  writeFileSync(tapFile, `TAP version 13\nnot ok 1 - start ostrel-service\n# ${reason}\n1..1\n# pass 0\n# fail 1\n`);
  console.error(`e2e: ${error.message ?? error}`);
  process.exit(1);
}
console.log(`e2e: service at ${service.origin} (data in ${service.dataDir})`);

const child = spawn(
  process.execPath,
  [
    '--test',
    '--test-concurrency=1',
    '--test-reporter=tap',
    `--test-reporter-destination=${tapFile}`,
    '--test-reporter=spec',
    '--test-reporter-destination=stdout',
    ...tests
  ],
  {
    stdio: 'inherit',
    env: {
      ...process.env,
      NODE_EXTRA_CA_CERTS: service.certFile,
      OSTREL_E2E_ORIGIN: service.origin,
      OSTREL_E2E_SPKI: service.spki,
      OSTREL_E2E_DEMO_EMAIL: service.email,
      OSTREL_E2E_DEMO_PASSWORD: service.password
    }
  }
);
const stopOnSignal = (signal) => process.on(signal, () => child.kill(signal));
stopOnSignal('SIGINT');
stopOnSignal('SIGTERM');
const code = await new Promise((done) => child.on('exit', (exitCode, signal) => done(exitCode ?? (signal ? 1 : 0))));
const stopped = await service.stop();
if (stopped?.code !== 0) console.error(`e2e: the service did not stop cleanly (${JSON.stringify(stopped)})\n${service.output()}`);
process.exit(code);
