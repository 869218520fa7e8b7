import { afterEach, describe, expect, it } from 'vitest';
import { getPlatform, isNative } from './platform';
import { invoke } from './invoke';

type Scope = Record<string, unknown>;
const scope = globalThis as unknown as Scope;

afterEach(() => {
  delete scope.__OSTREL__;
  delete scope.__OSTREL_MOBILE__;
});

const bridge = { invoke: async (): Promise<unknown> => null };
const nativeShell = { isNativePlatform: (): boolean => true };
const browserShell = { isNativePlatform: (): boolean => false };

describe('getPlatform', () => {
  it.each<[string, Scope]>([
    ['web', {}],
    ['desktop', { __OSTREL__: bridge }],
    ['mobile', { __OSTREL_MOBILE__: nativeShell }],
    ['web', { __OSTREL_MOBILE__: browserShell }],
    // The host bridge wins: the desktop host never runs inside the mobile shell.
    ['desktop', { __OSTREL__: bridge, __OSTREL_MOBILE__: nativeShell }]
  ])('is %s with %j', (expected, globals) => {
    Object.assign(scope, globals);
    expect(getPlatform()).toBe(expected);
    expect(isNative()).toBe(expected !== 'web');
  });
});

describe('invoke', () => {
  it('rejects outside the desktop host', async () => {
    await expect(invoke('plugin:app|version')).rejects.toThrow('not available');
  });

  it('passes the command and arguments to the host and returns its answer', async () => {
    const calls: unknown[][] = [];
    scope.__OSTREL__ = {
      invoke: async (...args: unknown[]) => {
        calls.push(args);
        return '0.2.12';
      }
    };
    await expect(invoke('plugin:app|version')).resolves.toBe('0.2.12');
    expect(calls).toEqual([['plugin:app|version', {}, undefined]]);
  });
});
