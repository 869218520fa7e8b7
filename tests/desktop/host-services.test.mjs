// The host's services as a page reaches them, in the real executable against a test HTTPS service:
// the HTTP channel and its cookie jar, notifications, windows and their events, opening links
// outside, restart and exit.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, statSync, writeFileSync, chmodSync } from 'node:fs';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import {
  clickAt, emitted, findWindow, findWindows, freshHome, moveAndResize, screenshot, startHost, waitFor,
  windowGeometry
} from './harness.mjs';
import { startTestService } from './test-service.mjs';

const REPORT = 'ostrel-test://http-checks';
let service;

before(async () => {
  service = await startTestService();
});
after(() => service?.close());

function startAgainstService({ home, suite, query = '' }) {
  return startHost({
    home,
    startPath: `/dev/http-check?suite=${suite}${query}`,
    env: { OSTREL_SERVICE_ORIGIN: service.origin, OSTREL_SERVICE_CA: service.certFile }
  });
}

async function reportOf(host, suite) {
  const { payload: report } = await waitFor(`the ${suite} checks`, () =>
    emitted(host, REPORT, (payload) => payload?.suite === suite)
  ).catch((error) => {
    throw new Error(`${error.message}\n${host.output()}`);
  });
  for (const check of report.results) assert.ok(check.passed, `${check.name}: ${check.detail}`);
  return report;
}

test('the HTTP channel reaches the service inside its scope and keeps the session across runs', async (t) => {
  const home = freshHome();
  const first = startAgainstService({ home, suite: 'channel' });
  t.after(() => first.stop());
  const report = await reportOf(first, 'channel');
  assert.equal(report.serviceOrigin, service.origin, 'the page learns the origin the host uses');
  assert.deepEqual(
    report.results.map((check) => check.name),
    [
      'service origin', 'get and stream the body', 'a long body arrives in pieces', 'post a body with headers',
      'follow a redirect inside the scope', 'refuse a redirect out of the scope',
      'refuse plain http to the service host', 'refuse another domain', 'a 204 reply needs no body read',
      'cancel a body while it streams', 'cancel before sending', 'session cookie (first)'
    ]
  );
  await waitFor('the server to see the stream dropped', () => service.abandonedStreams() > 0, 10000);
  assert.ok(
    !service.requests.some((request) => request.host.startsWith('127.0.0.1')),
    'the refused redirect target was never asked'
  );
  // WebKit under Xvfb paints a moment after the page has reported.
  await sleep(1000);
  screenshot('http-channel-checks');

  const jar = join(home, '.cache', 'com.ostrel.app', '.cookies');
  assert.ok(existsSync(jar), 'the cookie jar is written when the service sets a cookie');
  assert.equal(statSync(jar).mode & 0o777, 0o600);
  assert.match(readFileSync(jar, 'utf8'), /#HttpOnly_localhost\tFALSE\t\/\tTRUE\t0\tsid\t[0-9a-f]+/);
  const { code } = await first.stop();
  assert.equal(code, 0, first.output());

  const second = startAgainstService({ home, suite: 'cookie' });
  t.after(() => second.stop());
  await reportOf(second, 'cookie');
  const whoami = service.requests.filter((request) => request.path === '/whoami');
  assert.match(whoami.at(-1).cookie, /^sid=[0-9a-f]+$/, 'the next run sends the session cookie');
});

test('notifications are shown by the desktop notification service', async (t) => {
  const monitor = spawn('dbus-monitor', ['--session', "interface='org.freedesktop.Notifications',member='Notify'"]);
  t.after(() => monitor.kill());
  let seen = '';
  monitor.stdout.on('data', (chunk) => (seen += chunk));
  await waitFor('the bus monitor', () => seen.includes('NameLost'), 10000);

  const host = startAgainstService({ suite: 'notify' });
  t.after(() => host.stop());
  await reportOf(host, 'notify');
  await waitFor('both notifications on the bus', () =>
    seen.includes('string "Ostrel host notification"') && seen.includes('string "Ostrel page notification"')
  ).catch((error) => {
    throw new Error(`${error.message}\n${seen}\n${host.output()}`);
  });
  assert.match(seen, /string "Sent through notify"/);
  assert.match(seen, /string "Sent through the page"/);
  // The page repaints after the popups appear; give it the time it takes on a busy machine.
  await sleep(2000);
  screenshot('notifications');
});

test('a desktop without a notification service is no error for the page', async (t) => {
  // A bus of our own that can start no services, so nothing answers for notifications.
  const dir = freshHome();
  const config = join(dir, 'bus.conf');
  writeFileSync(
    config,
    `<busconfig><type>session</type><listen>unix:tmpdir=${dir}</listen><auth>EXTERNAL</auth>` +
      '<policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/>' +
      '<allow own="*"/></policy></busconfig>'
  );
  const bus = spawn('dbus-daemon', ['--config-file', config, '--nofork', '--print-address']);
  t.after(() => bus.kill());
  let address = '';
  bus.stdout.on('data', (chunk) => (address += chunk));
  await waitFor('the private bus', () => address.includes('\n'), 10000);

  const host = startHost({
    home: dir,
    startPath: '/dev/http-check?suite=notify',
    env: {
      OSTREL_SERVICE_ORIGIN: service.origin,
      OSTREL_SERVICE_CA: service.certFile,
      DBUS_SESSION_BUS_ADDRESS: address.trim()
    }
  });
  t.after(() => host.stop());
  await reportOf(host, 'notify');
  await waitFor('the host to log the missing service', () => /\[notification\] not shown/.test(host.output()));
});

test('windows: page windows, aimed events, resize events and a close request the page turns into hiding', async (t) => {
  const host = startAgainstService({ suite: 'window' });
  t.after(() => {
    service.release('close');
    return host.stop();
  });
  await reportOf(host, 'window');
  await waitFor('the page to listen', () => emitted(host, 'ostrel-test://window-ready'));
  const labels = host.logEntries().filter((entry) => entry.command === 'plugin:event|emit').map((entry) => entry.label);
  assert.ok(labels.includes('window-7-1712345678901'), 'the page window runs its own page and calls as itself');

  const main = await waitFor('the main window', () =>
    findWindows(host.child.pid).find((id) => windowGeometry(id).width === 1200)
  );
  moveAndResize(main, { x: 40, y: 30, width: 1000, height: 700 });
  const resized = await waitFor('the resize event', () =>
    emitted(host, 'ostrel-test://resized', (size) => size?.width === 1000 && size?.height === 700)
  );
  assert.deepEqual(resized.payload, { width: 1000, height: 700 });
  // WebKit under Xvfb paints a moment after the page has reported.
  await sleep(1000);
  screenshot('windows');

  service.release('close');
  await waitFor('the page to hide its window', () => emitted(host, 'ostrel-test://hidden'));
  await waitFor('the main window to be hidden', () => !findWindows(host.child.pid).includes(main));
  await sleep(1500);
  assert.equal(host.child.exitCode, null, 'hiding is not closing: the application keeps running');
  assert.doesNotMatch(host.output(), /did not take the close request/);
  assert.ok(findWindows(host.child.pid).length === 1, 'the page window stays open');
  const { code } = await host.stop();
  assert.equal(code, 0);
});

test("after a reload the new page's close listener takes the close request: the window hides", async (t) => {
  const host = startAgainstService({ suite: 'reload' });
  t.after(() => host.stop());
  await waitFor('the reloaded page', () => emitted(host, 'ostrel-test://reloaded'));
  await waitFor('main to be hidden', () => findWindows(host.child.pid).length === 0);
  assert.equal(host.child.exitCode, null, 'the application goes on with the window hidden');
  assert.doesNotMatch(host.output(), /did not take the close request/, 'a stale listener answered for the page');
  const { code } = await host.stop();
  assert.equal(code, 0, host.output());
});

test('mail addresses and new-tab web links open in the desktop handler', async (t) => {
  const home = freshHome();
  const opened = join(home, 'opened.txt');
  const recorder = join(home, 'record-open.sh');
  writeFileSync(recorder, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${opened}'\n`);
  chmodSync(recorder, 0o755);
  const applications = join(home, '.local', 'share', 'applications');
  mkdirSync(applications, { recursive: true });
  const schemes = ['mailto', 'tel', 'http', 'https'].map((scheme) => `x-scheme-handler/${scheme}`);
  writeFileSync(
    join(applications, 'ostrel-test-open.desktop'),
    `[Desktop Entry]\nType=Application\nName=Open recorder\nExec=${recorder} %u\nNoDisplay=true\nMimeType=${schemes.join(';')};\n`
  );
  mkdirSync(join(home, '.config'), { recursive: true });
  writeFileSync(
    join(home, '.config', 'mimeapps.list'),
    `[Default Applications]\n${schemes.map((scheme) => `${scheme}=ostrel-test-open.desktop`).join('\n')}\n`
  );

  const host = startAgainstService({ home, suite: 'shell' });
  t.after(() => host.stop());
  await reportOf(host, 'shell');
  const id = await waitFor('the window', () => findWindow(host.child.pid));
  await sleep(1000);
  screenshot('shell-link');
  const { height } = windowGeometry(id);
  clickAt(id, 100, height - 40);
  const lines = await waitFor('both addresses handed to the desktop', () => {
    const text = existsSync(opened) ? readFileSync(opened, 'utf8') : '';
    return text.includes('mailto:') && text.includes('https://example.com/') ? text : null;
  }).catch((error) => {
    throw new Error(`${error.message}\n${host.output()}`);
  });
  assert.deepEqual(lines.trim().split('\n').sort(), [
    'https://example.com/from-a-blank-link',
    'mailto:site@example.com'
  ]);
  assert.equal(findWindows(host.child.pid).length, 1, 'the link opened no window of the application');
});

test('process restart starts the host again, still signed in', async (t) => {
  const host = startAgainstService({ suite: 'restart' });
  t.after(() => host.stop());
  const report = await reportOf(host, 'restart');
  assert.equal(report.runs, 2);
  const restart = host.logEntries().find((entry) => entry.command === 'plugin:process|restart');
  assert.equal(restart?.ok, true);
  assert.equal(host.child.exitCode, null, 'the same process runs on');
  await waitFor('the window again', () => findWindow(host.child.pid));
  const { code } = await host.stop();
  assert.equal(code, 0, host.output());
});

test('process exit ends with the page code and writes the window state', async (t) => {
  const home = freshHome();
  const host = startAgainstService({ home, suite: 'exit', query: '&code=3' });
  t.after(() => host.stop());
  const { code } = await host.exited;
  assert.equal(code, 3, host.output());
  const state = JSON.parse(readFileSync(join(home, '.config', 'com.ostrel.app', '.window-state.json'), 'utf8'));
  assert.equal(state.main.width, 1200);
});
