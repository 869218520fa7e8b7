import { afterEach, describe, expect, it } from 'vitest';
import { emit, emitTo, listen, once } from './events';
import { installFakeHost, type FakeHost } from './fake-host';

let host: FakeHost;
afterEach(() => host?.remove());

function fakeEvents() {
  let nextEventId = 40;
  return installFakeHost({
    'plugin:event|listen': () => nextEventId++,
    'plugin:event|unlisten': () => null,
    'plugin:event|emit': () => null,
    'plugin:event|emit_to': () => null
  });
}

describe('listen', () => {
  it('registers the handler by callback id and unlistens by event id', async () => {
    host = fakeEvents();
    const payloads: unknown[] = [];
    const unlisten = await listen('ping', (event) => payloads.push(event.payload));
    const handler = host.calls[0].args.handler as number;
    expect(host.calls[0].args).toEqual({ event: 'ping', target: { kind: 'Any' }, handler });

    host.run(handler, { event: 'ping', id: 40, payload: 1 });
    await unlisten();
    host.run(handler, { event: 'ping', id: 40, payload: 2 });
    expect(payloads).toEqual([1]);
    expect(host.calls[1]).toEqual({ command: 'plugin:event|unlisten', args: { event: 'ping', eventId: 40 } });
  });

  it('aims at one window when a label is given', async () => {
    host = fakeEvents();
    await listen('ping', () => {}, { target: 'main' });
    expect(host.calls[0].args.target).toEqual({ kind: 'AnyLabel', label: 'main' });
  });

  it('once hears only the first delivery and unlistens before handling it', async () => {
    host = fakeEvents();
    const payloads: unknown[] = [];
    await once('ping', (event) => {
      payloads.push(event.payload);
      expect(host.commands()).toContain('plugin:event|unlisten');
    });
    const handler = host.calls[0].args.handler as number;
    host.run(handler, { event: 'ping', id: 40, payload: 'first' });
    host.run(handler, { event: 'ping', id: 40, payload: 'second' });
    expect(payloads).toEqual(['first']);
  });
});

describe('emit', () => {
  it('sends the event and payload, to a target when asked', async () => {
    host = fakeEvents();
    await emit('hello', { a: 1 });
    await emitTo('main', 'hello', 2);
    expect(host.calls).toEqual([
      { command: 'plugin:event|emit', args: { event: 'hello', payload: { a: 1 } } },
      { command: 'plugin:event|emit_to', args: { target: { kind: 'AnyLabel', label: 'main' }, event: 'hello', payload: 2 } }
    ]);
  });
});
