import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { findWindow, screenshot, startHost, waitFor } from './harness.mjs';

// The X window that has the keyboard focus (the toplevel itself or a child of it).
function focusedWindow() {
  try {
    return execFileSync('xdotool', ['getwindowfocus', '-f'], { encoding: 'utf8' }).trim();
  } catch {
    return '';
  }
}

// The running copy with its page listening for links.
async function startRunningCopy(t, startPath = '/dev/components') {
  const first = startHost({ startPath });
  t.after(() => first.stop());
  await waitFor('the page to listen for links', () =>
    first.output().includes('Desktop deep link listeners initialized')
  ).catch((error) => {
    throw new Error(`${error.message}\n${first.output()}`);
  });
  const id = await waitFor('the main window', () => findWindow(first.child.pid));
  return { first, id };
}

// Takes main off the screen from outside, as a desktop does when it is minimised elsewhere.
async function hideMain(first, id) {
  execFileSync('xdotool', ['windowunmap', '--sync', id]);
  await waitFor('main to be hidden', () => findWindow(first.child.pid) === null);
}

// A later launch in the same session; it must hand over and end by itself.
async function launchAgain(t, first, args) {
  const second = startHost({ home: first.home, args });
  t.after(() => second.stop());
  const ended = await waitFor('the second launch to end', () => second.child.exitCode !== null || second.child.signalCode !== null, 15000)
    .then(() => second.exited)
    .catch((error) => {
      throw new Error(`${error.message}\n${second.output()}`);
    });
  assert.deepEqual(ended, { code: 0, signal: null }, second.output());
  return second;
}

test('a second launch with a link brings main forward, the running copy opens the link and the launch ends', async (t) => {
  const { first, id } = await startRunningCopy(t);
  await hideMain(first, id);

  await launchAgain(t, first, ['--an-unrelated-option', 'ostrel:/not-a-link', 'ostrel://x/dev/host-check']);

  const report = await waitFor('the running copy to open the linked page', () =>
    first.logEntries().find((entry) => entry.args?.event === 'ostrel-test://host-checks')
  ).catch((error) => {
    throw new Error(`${error.message}\n${first.output()}`);
  });
  assert.ok(report, 'the host-check page of the link reported');
  const received = first.output().match(/\[deep-link\] Received: \S+/g) ?? [];
  assert.deepEqual(received, ['[deep-link] Received: ostrel://x/dev/host-check'], 'only the link was passed on');

  assert.equal(await waitFor('main to be shown', () => findWindow(first.child.pid)), id);
  await waitFor('main to have the focus', () => focusedWindow() === id, 5000);
  assert.equal(first.child.exitCode, null, 'the running copy keeps running');
  screenshot('second-launch-link');
});

test('a second launch without a link only shows main again', async (t) => {
  const { first, id } = await startRunningCopy(t);
  await hideMain(first, id);

  await launchAgain(t, first, []);

  assert.equal(await waitFor('main to be shown', () => findWindow(first.child.pid)), id);
  await waitFor('main to have the focus', () => focusedWindow() === id, 5000);
  assert.ok(!first.output().includes('[deep-link] Received:'), 'no link was passed on');
});

test('without a session bus the host still starts and says it cannot keep to one copy', async (t) => {
  const host = startHost({ env: { DBUS_SESSION_BUS_ADDRESS: 'unix:path=/nonexistent/ostrel-bus' } });
  t.after(() => host.stop());
  await waitFor('the main window', () => findWindow(host.child.pid)).catch((error) => {
    throw new Error(`${error.message}\n${host.output()}`);
  });
  assert.match(host.output(), /\[single-instance\] .*another copy of the application may run/);
});
