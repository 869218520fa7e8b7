// Signed desktop updates end to end: the release tool publishes a signed package to a real
// ostrel-service, the host's automatic check finds it, the update dialog downloads and installs it
// into the folder the host runs from, and "Restart Now" starts the new release. A package whose
// bytes no longer match their signature shows "Update Error" and leaves the installed folder alone.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { execFileSync } from 'node:child_process';
import { chmodSync, copyFileSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, readlinkSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { setTimeout as sleep } from 'node:timers/promises';
import { repoRoot, startService } from '../e2e/service.mjs';
import {
  findWindow, freshHome, screenshot, startHost, waitFor, xdotool
} from './harness.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const NEW_VERSION = '0.2.13';
const PACKAGE = `ostrel-${NEW_VERSION}-linux-x86_64.tar.gz`;
// The automatic check runs ten seconds after the page starts.
const CHECK_PATIENCE_MS = 60_000;

function serviceBinary() {
  return process.env.OSTREL_SERVICE_BIN ?? join(dirname(dirname(process.env.OSTREL_BIN)), 'service', 'ostrel-service');
}

function sha256(file) {
  return createHash('sha256').update(readFileSync(file)).digest('hex');
}

// A throw-away signing key pair, outside the repository, and the key the host is told to trust.
function makeKeys(dir) {
  execFileSync('minisign', ['-G', '-W', '-p', join(dir, 'test.pub'), '-s', join(dir, 'test.key')], { stdio: 'ignore' });
  return {
    secret: join(dir, 'test.key'),
    pub: join(dir, 'test.pub'),
    pubkey: readFileSync(join(dir, 'test.pub')).toString('base64')
  };
}

// The new release's folder: the launcher that reports its start, beside the host it runs.
function publishRelease(dir, keys, service) {
  const app = join(dir, `ostrel-${NEW_VERSION}`);
  mkdirSync(app);
  copyFileSync(join(here, 'fixtures', 'updates', 'launcher.sh'), join(app, 'ostrel'));
  chmodSync(join(app, 'ostrel'), 0o755);
  copyFileSync(process.env.OSTREL_BIN, join(app, 'ostrel.bin'));
  chmodSync(join(app, 'ostrel.bin'), 0o755);
  writeFileSync(join(app, 'version.txt'), `${NEW_VERSION}\n`);
  execFileSync(
    'node',
    [
      join(repoRoot, 'tools', 'release', 'release.mjs'),
      '--app-dir', app,
      '--version', `v${NEW_VERSION}`,
      '--secret-key', keys.secret,
      '--public-key', keys.pub,
      '--data-dir', service.dataDir,
      '--origin', service.origin,
      '--notes', 'Signed update for the desktop test.\nSecond line of notes.'
    ],
    { stdio: 'inherit' }
  );
  return join(service.dataDir, 'releases', PACKAGE);
}

// The installed application: a folder of its own holding a copy of the built host.
function installApplication(dir) {
  const folder = join(dir, 'install', 'ostrel');
  mkdirSync(folder, { recursive: true });
  copyFileSync(process.env.OSTREL_BIN, join(folder, 'ostrel'));
  chmodSync(join(folder, 'ostrel'), 0o755);
  return folder;
}

function startInstalled(folder, env) {
  const built = process.env.OSTREL_BIN;
  process.env.OSTREL_BIN = join(folder, 'ostrel');
  try {
    return startHost({ home: freshHome(), env, startPath: '/dev/components' });
  } finally {
    process.env.OSTREL_BIN = built;
  }
}

function commands(host, command) {
  return host.logEntries().filter((entry) => entry.kind === 'command' && entry.command === command);
}

// Enter on the dialog's focused button, as a user at the keyboard would.
async function pressEnter(host) {
  const id = await waitFor('the window', () => findWindow(host.child.pid));
  xdotool('windowfocus', '--sync', id);
  await sleep(200);
  xdotool('key', '--clearmodifiers', 'Return');
}

async function expectFound(host) {
  const check = await waitFor('the automatic update check', () => commands(host, 'plugin:updater|check')[0], CHECK_PATIENCE_MS).catch(
    (error) => {
      throw new Error(`${error.message}\n${host.output()}`);
    }
  );
  assert.equal(check.ok, true, check.error);
  assert.match(host.output(), new RegExp(`\\[updater\\] version ${NEW_VERSION.replaceAll('.', '\\.')} is available \\(running 0\\.2\\.12\\)`));
  // The dialog opens on the update found; give it a moment to paint.
  await sleep(1500);
}

function stagingFolders(installParent) {
  return readdirSync(installParent).filter((name) => name.startsWith('.ostrel-update-'));
}

test('a newer signed release is downloaded with progress, installed and started', async (t) => {
  const service = await startService({ binary: serviceBinary() });
  t.after(() => service.stop());
  const work = mkdtempSync(join(tmpdir(), 'ostrel-updates-'));
  t.after(() => rmSync(work, { recursive: true, force: true }));
  const keys = makeKeys(work);
  const published = publishRelease(work, keys, service);
  const folder = installApplication(work);
  const host = startInstalled(folder, {
    OSTREL_SERVICE_ORIGIN: service.origin,
    OSTREL_SERVICE_CA: service.certFile,
    OSTREL_UPDATER_PUBKEY: keys.pubkey
  });
  t.after(() => host.stop());

  await expectFound(host);
  screenshot('update-available');
  await pressEnter(host);

  const installed = await waitFor('the download and install', () => commands(host, 'plugin:updater|download_and_install')[0], 120_000);
  assert.equal(installed.ok, true, `${installed.error}\n${host.output()}`);
  const size = statSync(published).size;
  // Progress reached the page: it counted every byte of the package.
  await waitFor('the page to count the download', () => host.output().includes(`[updates] Downloaded version ${NEW_VERSION}: ${size} bytes`));
  assert.match(host.output(), new RegExp(`\\[updates\\] Downloading version ${NEW_VERSION.replaceAll('.', '\\.')}: ${size} bytes`));
  assert.equal(readFileSync(join(folder, 'version.txt'), 'utf8').trim(), NEW_VERSION);
  assert.deepEqual(stagingFolders(dirname(folder)), []);
  await sleep(1000);
  screenshot('update-ready');

  await pressEnter(host);
  await waitFor('the restart', () => commands(host, 'plugin:process|restart').length > 0);
  await waitFor('the new release to start', () => host.logEntries().some((entry) => entry.kind === 'launcher' && entry.version === NEW_VERSION));
  // The same process now runs the host the release brought, from the installed folder.
  await waitFor('the restarted host', () => readlinkSync(`/proc/${host.child.pid}/exe`) === join(folder, 'ostrel.bin'));
  const entries = host.logEntries();
  const launched = entries.findIndex((entry) => entry.kind === 'launcher');
  await waitFor('the restarted page', () => host.logEntries().slice(launched).some((entry) => entry.kind === 'served'));
  await waitFor('the restarted window', () => findWindow(host.child.pid));
  // The restarted client runs its start-up again, automatic check included. (The packed host is
  // this build, so its compiled version still reads 0.2.12 and the check finds the release again.)
  await waitFor(
    'the restarted page to check again',
    () => host.logEntries().slice(launched).some((entry) => entry.command === 'plugin:updater|check'),
    CHECK_PATIENCE_MS
  );
  await sleep(1500);
  screenshot('update-restarted');
  const { code } = await host.stop();
  assert.equal(code, 0, host.output());
});

test('a package that does not match its signature shows Update Error and installs nothing', async (t) => {
  const service = await startService({ binary: serviceBinary() });
  t.after(() => service.stop());
  const work = mkdtempSync(join(tmpdir(), 'ostrel-updates-'));
  t.after(() => rmSync(work, { recursive: true, force: true }));
  const keys = makeKeys(work);
  const published = publishRelease(work, keys, service);
  // One byte changed after signing.
  const bytes = readFileSync(published);
  bytes[Math.floor(bytes.length / 2)] ^= 0xff;
  writeFileSync(published, bytes);
  const folder = installApplication(work);
  const before = sha256(join(folder, 'ostrel'));
  const host = startInstalled(folder, {
    OSTREL_SERVICE_ORIGIN: service.origin,
    OSTREL_SERVICE_CA: service.certFile,
    OSTREL_UPDATER_PUBKEY: keys.pubkey
  });
  t.after(() => host.stop());

  await expectFound(host);
  await pressEnter(host);
  const failed = await waitFor('the failed install', () => commands(host, 'plugin:updater|download_and_install')[0], 120_000);
  assert.equal(failed.ok, false);
  assert.match(failed.error, /^signature verification failed: the signature does not match the package/);
  await sleep(1500);
  screenshot('update-error');

  // The error step's main button is Retry: it tries the same update again, and fails the same way.
  await pressEnter(host);
  const attempts = await waitFor('the retry', () => {
    const found = commands(host, 'plugin:updater|download_and_install');
    return found.length >= 2 ? found : null;
  }, 120_000);
  assert.equal(attempts[1].ok, false);

  assert.deepEqual(readdirSync(folder), ['ostrel']);
  assert.equal(sha256(join(folder, 'ostrel')), before);
  assert.deepEqual(stagingFolders(dirname(folder)), []);
  assert.equal(host.logEntries().some((entry) => entry.kind === 'launcher'), false);
  const { code } = await host.stop();
  assert.equal(code, 0, host.output());
});
