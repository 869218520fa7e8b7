// Starts ostrel-service on a free loopback port with a fresh data directory and the demo account,
// and stops it again. The runner starts one for the whole suite; tests reach it through the
// environment the runner hands them (see harness.mjs).
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

export const repoRoot = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');

const LISTENING = /ostrel-service listening on (https:\/\/\S+)/;
const DEMO_ACCOUNT = /^Demo account: (\S+) \/ (\S+)$/m;
const START_TIMEOUT_MS = 30_000;
const STOP_TIMEOUT_MS = 10_000;

export function serviceBinary() {
  return process.env.OSTREL_SERVICE_BIN || join(repoRoot, 'build', 'service', 'ostrel-service');
}

export function clientBuild() {
  return process.env.OSTREL_CLIENT_DIR || join(repoRoot, 'client', 'build');
}

/**
 * Resolves once the service has printed its address and the demo account; rejects with the
 * service's own output when it exits first or takes too long.
 */
export async function startService({ binary = serviceBinary(), clientDir = clientBuild() } = {}) {
  if (!existsSync(binary)) throw new Error(`no service binary at ${binary} (set OSTREL_SERVICE_BIN)`);
  if (!existsSync(join(clientDir, 'index.html'))) throw new Error(`no client build at ${clientDir}`);
  const dataDir = mkdtempSync(join(tmpdir(), 'ostrel-e2e-'));
  const child = spawn(
    binary,
    ['--data-dir', dataDir, '--listen', '127.0.0.1:0', '--seed-demo', '--outbox-page', '--client-dir', clientDir],
    { stdio: ['ignore', 'pipe', 'pipe'] }
  );
  let output = '';
  const exited = new Promise((done) => child.on('exit', (code, signal) => done({ code, signal })));

  const ready = new Promise((done, fail) => {
    const timer = setTimeout(() => fail(new Error(`the service did not start within ${START_TIMEOUT_MS} ms:\n${output}`)), START_TIMEOUT_MS);
    const look = (chunk) => {
      output += chunk;
      const listening = LISTENING.exec(output);
      const demo = DEMO_ACCOUNT.exec(output);
      if (listening && demo) {
        clearTimeout(timer);
        done({ origin: listening[1], email: demo[1], password: demo[2] });
      }
    };
    child.stdout.on('data', look);
    child.stderr.on('data', look);
    child.on('error', (error) => {
      clearTimeout(timer);
      fail(error);
    });
    void exited.then(({ code, signal }) => {
      clearTimeout(timer);
      fail(new Error(`the service exited (${signal ?? code}) before it was ready:\n${output}`));
    });
  });

  const stop = async () => {
    if (child.exitCode === null && child.signalCode === null) process.kill(child.pid, 'SIGTERM');
    const timeout = new Promise((done) => setTimeout(() => done(null), STOP_TIMEOUT_MS).unref());
    const result = await Promise.race([exited, timeout]);
    if (result === null) {
      process.kill(child.pid, 'SIGKILL');
      await exited;
    }
    rmSync(dataDir, { recursive: true, force: true });
    return result;
  };

  try {
    const found = await ready;
    const tls = join(dataDir, 'tls');
    return {
      ...found,
      dataDir,
      certFile: join(tls, 'cert.pem'),
      spki: readFileSync(join(tls, 'cert.spki'), 'utf8').trim(),
      output: () => output,
      stop
    };
  } catch (error) {
    await stop();
    throw error;
  }
}
