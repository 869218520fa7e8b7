// @vitest-environment jsdom
import { beforeEach, describe, expect, it } from 'vitest';
import { backgroundTabFor, isMiddleClickOnOwnLink, type LinkPress } from './link-clicks';

const ORIGIN = 'http://localhost:3000';

beforeEach(() => {
  document.body.innerHTML = `
    <a id="own" href="/1/2/contracts?tab=claims#top"><span id="inner">  Contracts  </span></a>
    <a id="icon" href="relative/path"><svg id="svg"></svg></a>
    <a id="absolute" href="${ORIGIN}/settings">Settings</a>
    <a id="other" href="https://example.test/docs">Docs</a>
    <a id="mail" href="mailto:someone@example.test">Mail</a>
    <a id="bare">No address</a>
    <p id="text">plain</p>`;
});

const target = (id: string) => document.getElementById(id);
// The press names its target by id: the table is made before each test's document exists.
type Press = Omit<LinkPress, 'target'> & { target: string };
const click = (id: string, mods: Partial<Press> = {}): Press => ({
  type: 'click',
  button: 0,
  ctrlKey: false,
  metaKey: false,
  target: id,
  ...mods
});
const resolved = (press: Press): LinkPress => ({ ...press, target: target(press.target) });

describe('backgroundTabFor', () => {
  it.each<[string, Press, ReturnType<typeof backgroundTabFor>]>([
    ['Ctrl-click on a link child', click('inner', { ctrlKey: true }), { route: '/1/2/contracts?tab=claims', title: 'Contracts' }],
    ['Cmd-click on a link', click('absolute', { metaKey: true }), { route: '/settings', title: 'Settings' }],
    ['Ctrl-click on an icon-only link', click('svg', { ctrlKey: true }), { route: '/relative/path', title: undefined }],
    ['middle press', { ...click('own'), type: 'mousedown', button: 1 }, { route: '/1/2/contracts?tab=claims', title: 'Contracts' }],
    ['plain click', click('own'), null],
    ['middle click event (the press already counted)', { ...click('own'), type: 'auxclick', button: 1 }, null],
    ['right press', { ...click('own'), type: 'mousedown', button: 2 }, null],
    ['Ctrl-click on another origin', click('other', { ctrlKey: true }), null],
    ['Cmd-click on a mail link', click('mail', { metaKey: true }), null],
    ['middle press on another origin', { ...click('other'), type: 'mousedown', button: 1 }, null],
    ['Ctrl-click on a link without address', click('bare', { ctrlKey: true }), null],
    ['Ctrl-click outside links', click('text', { ctrlKey: true }), null]
  ])('%s', (_, press, expected) => {
    expect(backgroundTabFor(resolved(press), ORIGIN)).toEqual(expected);
  });

  it('counts a press on the text inside a link', () => {
    const text = target('inner')!.firstChild;
    expect(backgroundTabFor({ ...resolved(click('inner', { ctrlKey: true })), target: text }, ORIGIN)?.route).toBe(
      '/1/2/contracts?tab=claims'
    );
  });
});

describe('isMiddleClickOnOwnLink', () => {
  it('is the middle click on this client’s links only', () => {
    const middle = (id: string, button = 1) => resolved({ ...click(id), type: 'auxclick', button });
    expect(isMiddleClickOnOwnLink(middle('own'), ORIGIN)).toBe(true);
    expect(isMiddleClickOnOwnLink(middle('other'), ORIGIN)).toBe(false);
    expect(isMiddleClickOnOwnLink(middle('own', 2), ORIGIN)).toBe(false);
  });
});
