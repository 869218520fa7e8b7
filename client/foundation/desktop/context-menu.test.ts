// @vitest-environment jsdom
import { expect, it } from 'vitest';
import { allowsContextMenu } from './context-menu';

it.each([
  ['<input id="t">', true],
  ['<input id="t" type="email">', true],
  ['<input id="t" type="checkbox">', false],
  ['<textarea id="t"></textarea>', true],
  ['<div contenteditable="true"><b id="t">bold</b></div>', true],
  ['<div contenteditable="false"><b id="t">bold</b></div>', false],
  ['<p id="t">text</p>', false],
  ['<button id="t">Go</button>', false]
])('a context menu over %s: %s', (html, allowed) => {
  document.body.innerHTML = html;
  expect(allowsContextMenu(document.getElementById('t'))).toBe(allowed);
});
