import { test } from 'node:test';
import assert from 'node:assert/strict';
import { setTimeout as sleep } from 'node:timers/promises';
import { brightness, findWindow, screenshot, startHost, waitFor, windowGeometry } from './harness.mjs';

// The desktop's colour scheme reaches the page through GTK's theme; the first page follows it.
for (const [scheme, env, looks] of [
  ['light', {}, (value) => value > 200],
  ['dark', { GTK_THEME: 'Adwaita:dark' }, (value) => value < 60]
]) {
  test(`the first page follows the desktop's ${scheme} scheme`, async (t) => {
    const host = startHost({ env });
    t.after(() => host.stop());
    const id = await waitFor('the window', () => findWindow(host.child.pid));
    await sleep(2500);
    const file = screenshot(`first-page-${scheme}`);
    const { x, y, height } = windowGeometry(id);
    // A point of the page's background, below the title bar and away from the text.
    const value = brightness(file, x + 40, y + height - 40);
    assert.ok(looks(value), `background brightness ${value}`);
  });
}
