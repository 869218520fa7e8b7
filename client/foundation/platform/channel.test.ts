import { afterEach, describe, expect, it } from 'vitest';
import { Channel, Resource } from './channel';
import { installFakeHost, type FakeHost } from './fake-host';

let host: FakeHost;
afterEach(() => host?.remove());

describe('Channel', () => {
  it('delivers messages strictly in index order, holding early arrivals', () => {
    host = installFakeHost();
    const seen: string[] = [];
    const channel = new Channel<string>((message) => seen.push(message));
    host.run(channel.id, { index: 2, message: 'c' });
    host.run(channel.id, { index: 1, message: 'b' });
    expect(seen).toEqual([]);
    host.run(channel.id, { index: 0, message: 'a' });
    expect(seen).toEqual(['a', 'b', 'c']);
    host.run(channel.id, { index: 3, message: 'd' });
    expect(seen).toEqual(['a', 'b', 'c', 'd']);
  });

  it('ends only when every message before the end marker was delivered', () => {
    host = installFakeHost();
    const seen: number[] = [];
    const channel = new Channel<number>((message) => seen.push(message));
    host.run(channel.id, { index: 2, end: true });
    host.run(channel.id, { index: 1, message: 1 });
    expect(channel.closed).toBe(false);
    expect(host.callbacks.has(channel.id)).toBe(true);
    host.run(channel.id, { index: 0, message: 0 });
    expect(seen).toEqual([0, 1]);
    expect(channel.closed).toBe(true);
    expect(host.callbacks.has(channel.id)).toBe(false);
  });

  it('ignores a repeated index', () => {
    host = installFakeHost();
    const seen: string[] = [];
    const channel = new Channel<string>((message) => seen.push(message));
    host.run(channel.id, { index: 0, message: 'a' });
    host.run(channel.id, { index: 0, message: 'again' });
    expect(seen).toEqual(['a']);
  });

  it('travels to the host as its marker string', () => {
    host = installFakeHost();
    const channel = new Channel();
    expect(JSON.stringify({ onEvent: channel })).toBe(`{"onEvent":"__CHANNEL__:${channel.id}"}`);
  });
});

describe('Resource', () => {
  it('closes through the resources command with its rid', async () => {
    host = installFakeHost({ 'plugin:resources|close': () => null });
    await new Resource(7).close();
    expect(host.calls).toEqual([{ command: 'plugin:resources|close', args: { rid: 7 } }]);
  });
});
