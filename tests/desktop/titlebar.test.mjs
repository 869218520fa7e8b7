import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { artifacts, findWindow, freshHome, screenshot, startHost, waitFor, windowGeometry } from './harness.mjs';

const START = '/dev/titlebar';

function xdotool(...args) {
  return execFileSync('xdotool', args, { encoding: 'utf8' }).trim();
}

// What this run's page emitted under `name`, oldest first. A restart in the same home appends
// to the same log, so entries from before the run started are not this run's.
function reports(host, name) {
  return host
    .logEntries()
    .filter((entry) => entry.t >= host.since && entry.args?.event === name)
    .map((entry) => entry.args.payload);
}

// Every state of the tab strip the development page reported.
const tabReports = (host) => reports(host, 'ostrel-test://tabs');

async function tabsWhere(host, what, match) {
  return waitFor(what, () => tabReports(host).find(match)).catch((error) => {
    throw new Error(`${error.message}\nreported: ${JSON.stringify(tabReports(host))}\n${host.output()}`);
  });
}

// Starts the host on the development page; resolves once the page said where its links are.
async function openPage(t, { home = freshHome(), env = {} } = {}) {
  const since = Date.now();
  const host = Object.assign(startHost({ home, startPath: START, env }), { since });
  t.after(() => host.stop());
  const id = await waitFor('the window', () => findWindow(host.child.pid)).catch((error) => {
    throw new Error(`${error.message}\n${host.output()}`);
  });
  const page = await waitFor('the page to report its targets', () => reports(host, 'ostrel-test://titlebar-page')[0]).catch(
    (error) => {
      throw new Error(`${error.message}\n${host.output()}`);
    }
  );
  return { host, id, targets: page.targets };
}

function pointAt(id, place) {
  xdotool('mousemove', '--window', id, String(place.x), String(place.y));
}

function imageFacts(file) {
  const [colours, brightness] = execFileSync('convert', [file, '-format', '%k %[fx:int(255*mean)]', 'info:'], {
    encoding: 'utf8'
  })
    .trim()
    .split(' ')
    .map(Number);
  return { colours, brightness };
}

// The window's top strip (the title bar and a little of the page), cut from a screenshot once
// WebKit has painted it: on a busy machine the window can show an old frame for seconds.
async function titlebarShot(id, name, looks) {
  const file = join(artifacts, `${name}.png`);
  let facts;
  await waitFor(`the painted title bar (${name})`, () => {
    const whole = screenshot(`${name}-window`);
    const { x, y, width } = windowGeometry(id);
    execFileSync('convert', [whole, '-crop', `${width}x80+${x}+${y}`, '+repage', file]);
    facts = imageFacts(file);
    // Text, icons and tabs give a painted bar many colours; a blank or splash frame has few.
    return facts.colours > 40 && looks(facts.brightness);
  }, 30000).catch((error) => {
    throw new Error(`${error.message}: ${JSON.stringify(facts)}`);
  });
  return file;
}

test('Ctrl-click and middle-click open background tabs, and the three tabs come back after a restart', async (t) => {
  const home = freshHome();
  const first = await openPage(t, { home });
  const [start] = (await tabsWhere(first.host, 'the first tab', (state) => state.tabs.length === 1)).tabs;
  assert.equal(start.url, START);

  pointAt(first.id, first.targets['link-contracts']);
  await sleep(100);
  xdotool('keydown', 'ctrl');
  xdotool('click', '1');
  xdotool('keyup', 'ctrl');
  const two = await tabsWhere(first.host, 'a background tab', (state) => state.tabs.length === 2);
  assert.deepEqual(
    two.tabs.map((tab) => [tab.url, tab.title]),
    [
      [START, two.tabs[0].title],
      ['/1/2/contracts', 'Contracts register']
    ]
  );
  assert.equal(two.activeTabId, start.id, 'the new tab opened in the background');

  pointAt(first.id, first.targets['link-documents']);
  await sleep(100);
  xdotool('click', '2');
  const three = await tabsWhere(
    first.host,
    'a third tab and the page title in the first',
    (state) => state.tabs.length === 3 && state.tabs[0].title === 'Title bar check'
  );
  assert.deepEqual(
    three.tabs.map((tab) => tab.url),
    [START, '/1/2/contracts', '/1/2/documents?folder=drawings']
  );
  assert.equal(three.activeTabId, start.id);
  assert.ok(!first.host.logEntries().some((entry) => entry.command === 'plugin:webview|create_webview_window'),
    'no link opened a window');

  await titlebarShot(first.id, 'titlebar-light', (brightness) => brightness > 180);
  // Local storage is written behind the page's back; give it time before the process ends.
  await sleep(1000);
  const { code } = await first.host.stop();
  assert.equal(code, 0, first.host.output());

  const second = await openPage(t, { home, env: { GTK_THEME: 'Adwaita:dark' } });
  const restored = await tabsWhere(second.host, 'the restored tabs', (state) => state.tabs.length > 0);
  assert.deepEqual(restored.tabs, three.tabs);
  assert.equal(restored.activeTabId, three.activeTabId);
  await titlebarShot(second.id, 'titlebar-dark', (brightness) => brightness < 80);
});

test('a close request hides the window and the application goes on', async (t) => {
  const { host, id, targets } = await openPage(t);
  await tabsWhere(host, 'the tab strip', (state) => state.tabs.length === 1);
  pointAt(id, targets['request-close']);
  await sleep(100);
  xdotool('click', '1');
  await waitFor('the window to be hidden', () => findWindow(host.child.pid) === null);
  // The host closes a window whose page does not take the request within a second.
  await sleep(1500);
  assert.equal(host.child.exitCode, null, 'the application keeps running');
  assert.equal(host.child.signalCode, null);
  const commands = host.logEntries().filter((entry) => entry.kind === 'command');
  assert.ok(commands.some((entry) => entry.command === 'plugin:window|close' && entry.ok), 'the close was requested');
  assert.ok(commands.some((entry) => entry.command === 'plugin:window|hide' && entry.ok), 'the page hid the window');
  assert.doesNotMatch(host.output(), /did not take the close request/);
});
