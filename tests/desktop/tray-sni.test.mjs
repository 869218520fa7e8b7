import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { dirname, isAbsolute, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import {
  findWindow, freshHome, startHost, startTrayer, waitFor, xdotool
} from './harness.mjs';

// Debian's interpreter, which has the GObject bindings the stand-in tray is written with.
const python = existsSync('/usr/bin/python3') ? '/usr/bin/python3' : 'python3';
const fixture = join(dirname(fileURLToPath(import.meta.url)), 'fixtures', 'status-notifier', 'status_notifier.py');

// A StatusNotifier watcher with a registered tray on the test's private session bus, as Plasma
// or GNOME with the AppIndicator extension run one. Its events arrive as JSON lines.
async function startWatcher(t, { withHost = true } = {}) {
  const watcher = spawn(python, [fixture, 'watcher', ...(withHost ? [] : ['--no-host'])], { stdio: ['ignore', 'pipe', 'pipe'] });
  const events = [];
  let output = '';
  let pending = '';
  watcher.stdout.on('data', (chunk) => {
    pending += chunk;
    const lines = pending.split('\n');
    pending = lines.pop();
    for (const line of lines.filter(Boolean)) events.push(JSON.parse(line));
  });
  watcher.stderr.on('data', (chunk) => (output += chunk));
  const gone = new Promise((resolve) => watcher.on('exit', resolve));
  // Stopped before the next test, whose host must find no watcher and fall back to XEmbed.
  t.after(async () => {
    if (watcher.exitCode === null && watcher.signalCode === null) watcher.kill('SIGTERM');
    await gone;
  });
  await waitFor('the watcher to own its name', () => events.some((e) => e.event === 'ready'), 10000)
    .catch((error) => {
      throw new Error(`${error.message}\n${output}`);
    });
  return { event: (name) => events.find((e) => e.event === name) };
}

function statusNotifier(...args) {
  return execFileSync(python, [fixture, ...args], { encoding: 'utf8' });
}

function readItem({ bus, path }) {
  return JSON.parse(statusNotifier('item', bus, path));
}

function clickEntry(bus, item, label) {
  const entry = item.entries.find((e) => e.label === label);
  assert.ok(entry, `the menu has "${label}"`);
  statusNotifier('click', bus, item.Menu, String(entry.id));
}

// Width and height from a PNG's header chunk.
function pngSize(file) {
  const bytes = readFileSync(file);
  assert.equal(bytes.subarray(1, 4).toString('latin1'), 'PNG', `${file} is a PNG`);
  return { width: bytes.readUInt32BE(16), height: bytes.readUInt32BE(20) };
}

test('with a StatusNotifier tray the host registers an item whose menu shows, hides and quits', async (t) => {
  const watcher = await startWatcher(t);
  const host = startHost({ home: freshHome() });
  t.after(() => host.stop());
  const id = await waitFor('the main window', () => findWindow(host.child.pid)).catch((error) => {
    throw new Error(`${error.message}\n${host.output()}`);
  });
  const registered = await waitFor('the item to register with the watcher', () => watcher.event('registered'))
    .catch((error) => {
      throw new Error(`${error.message}\n${host.output()}`);
    });

  const item = readItem(registered);
  assert.equal(item.pid, host.child.pid, 'the item belongs to the host');
  assert.equal(item.Status, 'Active');
  assert.equal(item.Title, 'Ostrel');
  assert.ok(isAbsolute(item.IconName) && existsSync(item.IconName), `the icon is a file: ${item.IconName}`);
  assert.deepEqual(pngSize(item.IconName), { width: 32, height: 32 });
  assert.deepEqual(
    item.entries.map((e) => (e.type === 'separator' ? '-' : e.label)),
    ['Show Ostrel', 'Hide', '-', 'Quit']
  );
  for (const entry of item.entries.filter((e) => e.type !== 'separator')) {
    assert.notEqual(entry.enabled, false, `"${entry.label}" is enabled`);
    assert.notEqual(entry.visible, false, `"${entry.label}" is visible`);
  }

  clickEntry(registered.bus, item, 'Hide');
  await waitFor('main to be hidden', () => findWindow(host.child.pid) === null);
  clickEntry(registered.bus, item, 'Show Ostrel');
  assert.equal(await waitFor('main to be shown', () => findWindow(host.child.pid)), id);

  clickEntry(registered.bus, item, 'Quit');
  const ended = await waitFor('the application to end', () => host.child.exitCode !== null || host.child.signalCode !== null, 15000)
    .then(() => host.exited)
    .catch((error) => {
      throw new Error(`${error.message}\n${host.output()}`);
    });
  assert.deepEqual(ended, { code: 0, signal: null }, host.output());
  assert.equal(existsSync(item.IconName), false, 'the icon file goes with the item');
});

test('a watcher without a registered tray gets no item: the XEmbed icon is used', async (t) => {
  const watcher = await startWatcher(t, { withHost: false });
  await startTrayer(t);
  const host = startHost({ home: freshHome() });
  t.after(() => host.stop());
  await waitFor('the XEmbed tray icon', () =>
    xdotool('search', '--all', '--onlyvisible', '--pid', String(host.child.pid), '--class', '^ostrel-tray$')
  ).catch((error) => {
    throw new Error(`${error.message}\n${host.output()}`);
  });
  // The choice is made before the icon is built, so no registration can follow it.
  assert.equal(watcher.event('registered'), undefined);
});
