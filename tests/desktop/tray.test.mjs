import { test } from 'node:test';
import assert from 'node:assert/strict';
import { setTimeout as sleep } from 'node:timers/promises';
import {
  findWindow, freshHome, moveAndResize, screenshot, startHost, startTrayer, waitFor, windowGeometry, xdotool
} from './harness.mjs';

// The embedded icon of this host process: its visible window of class `ostrel-tray`.
async function findTrayIcon(host) {
  const id = await waitFor('the tray icon', () =>
    xdotool('search', '--all', '--onlyvisible', '--pid', String(host.child.pid), '--class', '^ostrel-tray$')
      .split('\n').filter(Boolean)[0]
  ).catch((error) => {
    throw new Error(`${error.message}\n${host.output()}`);
  });
  const { x, y, width, height } = windowGeometry(id);
  return { id, x: x + Math.floor(width / 2), y: y + Math.floor(height / 2) };
}

async function pointAtIcon(icon) {
  // Not `--sync`: it waits for a motion that never comes when the pointer is already there.
  xdotool('mousemove', String(icon.x), String(icon.y));
  await sleep(100);
}

async function clickIcon(icon, button) {
  await pointAtIcon(icon);
  xdotool('click', String(button));
}

// The X window that has the keyboard focus (the toplevel itself or a child of it).
function focusedWindow() {
  return xdotool('getwindowfocus', '-f');
}

// Opens the menu with a right click and picks the item `downs` steps from the top (the keyboard
// skips the separator).
async function chooseFromMenu(icon, downs, name) {
  await clickIcon(icon, 3);
  // The menu grabs the keyboard once it is up.
  await sleep(700);
  screenshot(name);
  for (let i = 0; i < downs; i += 1) xdotool('key', 'Down');
  xdotool('key', 'Return');
}
const SHOW = 1;
const HIDE = 2;
const QUIT = 3;

async function startWithTray(t, home = freshHome()) {
  const host = startHost({ home });
  t.after(() => host.stop());
  const id = await waitFor('the main window', () => findWindow(host.child.pid)).catch((error) => {
    throw new Error(`${error.message}\n${host.output()}`);
  });
  const icon = await findTrayIcon(host);
  return { host, id, icon };
}

async function placeMain(id, wanted) {
  moveAndResize(id, wanted);
  await waitFor('the move and resize', () => {
    const now = windowGeometry(id);
    return now.x === wanted.x && now.y === wanted.y && now.width === wanted.width && now.height === wanted.height;
  });
  // Let the host record the new geometry.
  await sleep(300);
}

test('hide and show through the tray keep the size and place of main', async (t) => {
  await startTrayer(t);
  const { host, id, icon } = await startWithTray(t);
  const wanted = { x: 140, y: 110, width: 900, height: 640 };
  await placeMain(id, wanted);

  await chooseFromMenu(icon, HIDE, 'tray-menu');
  await waitFor('main to be hidden', () => findWindow(host.child.pid) === null);

  // A right click only opens the menu.
  await clickIcon(icon, 3);
  await sleep(700);
  screenshot('tray-menu-while-hidden');
  xdotool('key', 'Escape');
  await sleep(500);
  assert.equal(findWindow(host.child.pid), null, 'a right click does not show main');

  await clickIcon(icon, 1);
  assert.equal(await waitFor('main to be shown', () => findWindow(host.child.pid)), id);
  assert.deepEqual(windowGeometry(id), wanted);
  await waitFor('main to have the focus', () => focusedWindow() === id, 5000);

  await chooseFromMenu(icon, HIDE, 'tray-menu-again');
  await waitFor('main to be hidden again', () => findWindow(host.child.pid) === null);
  await chooseFromMenu(icon, SHOW, 'tray-menu-show');
  assert.equal(await waitFor('main to be shown by the menu', () => findWindow(host.child.pid)), id);
  assert.deepEqual(windowGeometry(id), wanted);
  await waitFor('main to have the focus', () => focusedWindow() === id, 5000);

  // A double click shows main; it never toggles it back off.
  await pointAtIcon(icon);
  xdotool('click', '--repeat', '2', '--delay', '80', '1');
  await sleep(700);
  assert.equal(findWindow(host.child.pid), id, 'main stays shown after a double click');
  assert.equal(host.child.exitCode, null, 'the application keeps running');
  screenshot('tray-shown-again');
});

test('"Quit" in the tray menu ends the application and the next start opens main where it was', async (t) => {
  await startTrayer(t);
  const home = freshHome();
  const { host, id, icon } = await startWithTray(t, home);
  const wanted = { x: 180, y: 150, width: 960, height: 600 };
  await placeMain(id, wanted);

  // Quit while main is hidden: the next start must still open it.
  await chooseFromMenu(icon, HIDE, 'tray-menu-hide-before-quit');
  await waitFor('main to be hidden', () => findWindow(host.child.pid) === null);
  await chooseFromMenu(icon, QUIT, 'tray-menu-quit');
  const ended = await waitFor('the application to end', () => host.child.exitCode !== null || host.child.signalCode !== null, 15000)
    .then(() => host.exited)
    .catch((error) => {
      throw new Error(`${error.message}\n${host.output()}`);
    });
  assert.deepEqual(ended, { code: 0, signal: null }, host.output());

  const again = startHost({ home });
  t.after(() => again.stop());
  const restored = await waitFor('main to open visible again', () => findWindow(again.child.pid)).catch((error) => {
    throw new Error(`${error.message}\n${again.output()}`);
  });
  assert.deepEqual(windowGeometry(restored), wanted);
  await findTrayIcon(again);
  await sleep(1000);
  screenshot('tray-after-restart');
});
