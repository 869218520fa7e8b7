import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { spawnSync } from 'node:child_process';
import { setTimeout as sleep } from 'node:timers/promises';
import {
  findWindow, freshHome, moveAndResize, screenshot, startHost, waitFor, windowGeometry, windowName
} from './harness.mjs';

test('the main window opens titled Ostrel at 1200 x 800 and the page reaches the host', async (t) => {
  const host = startHost({ startPath: '/dev/host-check' });
  t.after(() => host.stop());

  const report = await waitFor('the page to report its checks', () =>
    host.logEntries().find((entry) => entry.args?.event === 'ostrel-test://host-checks')
  ).catch((error) => {
    throw new Error(`${error.message}\n${host.output()}`);
  });
  const checks = report.args.payload;
  for (const check of checks) assert.ok(check.passed, `${check.name}: ${check.detail}`);
  assert.deepEqual(
    checks.map((check) => check.name).sort(),
    ['cross-origin frame', 'destroy refused', 'name', 'shell execute refused', 'unknown command refused', 'version']
  );

  const entries = host.logEntries();
  const destroy = entries.find((entry) => entry.command === 'plugin:window|destroy');
  assert.equal(destroy?.ok, false, 'the refused command is logged as refused');
  assert.ok(
    !entries.some((entry) => entry.args?.event === 'ostrel-test://frame-breach'),
    'nothing the cross-origin frame sent reached the host'
  );

  const id = await waitFor('the window', () => findWindow(host.child.pid));
  assert.equal(windowName(id), 'Ostrel');
  const geometry = windowGeometry(id);
  assert.equal(geometry.width, 1200);
  assert.equal(geometry.height, 800);
  // WebKit under Xvfb paints a moment after the page has reported.
  await sleep(1000);
  screenshot('host-checks');
});

test('a second start restores the recorded position and size', async (t) => {
  const home = freshHome();
  const first = startHost({ home });
  t.after(() => first.stop());
  const id = await waitFor('the window', () => findWindow(first.child.pid));
  const wanted = { x: 150, y: 120, width: 1000, height: 700 };
  moveAndResize(id, wanted);
  await waitFor('the move and resize', () => {
    const now = windowGeometry(id);
    return now.x === wanted.x && now.y === wanted.y && now.width === wanted.width && now.height === wanted.height;
  });
  await sleep(300);
  const { code } = await first.stop();
  assert.equal(code, 0, first.output());

  const state = JSON.parse(readFileSync(join(home, '.config', 'com.ostrel.app', '.window-state.json'), 'utf8'));
  assert.equal(state.main.width, 1000);
  assert.equal(state.main.height, 700);
  assert.equal(state.main.x, 150);
  assert.equal(state.main.y, 120);

  const second = startHost({ home, startPath: '/dev/host-check' });
  t.after(() => second.stop());
  const again = await waitFor('the window again', () => findWindow(second.child.pid));
  assert.deepEqual(windowGeometry(again), wanted);
  // Wait for the page to have run before taking the picture.
  await waitFor('the page', () => second.logEntries().find((entry) => entry.args?.event === 'ostrel-test://host-checks'));
  // WebKit under Xvfb paints a moment after the page has reported.
  await sleep(1000);
  screenshot('restored-window');
});

test('without a display the host exits with a message instead of crashing', () => {
  const env = { ...process.env, HOME: freshHome() };
  delete env.DISPLAY;
  delete env.WAYLAND_DISPLAY;
  const run = spawnSync(process.env.OSTREL_BIN, [], { env, encoding: 'utf8', timeout: 20000 });
  assert.equal(run.status, 1, run.stderr);
  assert.match(run.stderr, /No display is available/);
});
