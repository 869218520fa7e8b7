import { afterEach, describe, expect, it } from 'vitest';
import { installFakeHost, type FakeHost } from './fake-host';
import { hostFetch } from './http';

let host: FakeHost;
afterEach(() => host?.remove());

const bytes = (text: string) => Array.from(new TextEncoder().encode(text));

interface Exchange {
  status?: number;
  statusText?: string;
  headers?: [string, string][];
  /** The replies of successive body reads (flag byte included). */
  reads?: number[][];
  url?: string;
}

function fakeChannel(exchange: Exchange = {}, overrides: Record<string, (args: Record<string, unknown>) => unknown> = {}) {
  const reads = [...(exchange.reads ?? [[1]])];
  return installFakeHost({
    'plugin:http|fetch': () => 11,
    'plugin:http|fetch_send': () => ({
      status: exchange.status ?? 200,
      statusText: exchange.statusText ?? 'OK',
      url: exchange.url ?? 'https://svc.example/api/final',
      headers: exchange.headers ?? [['content-type', 'application/json']],
      rid: 12
    }),
    'plugin:http|fetch_read_body': () => reads.shift() ?? [1],
    'plugin:http|fetch_cancel': () => null,
    'plugin:http|fetch_cancel_body': () => null,
    ...overrides
  });
}

describe('hostFetch request', () => {
  it('sends method, URL, merged headers and the body as byte values', async () => {
    host = fakeChannel();
    await hostFetch('https://svc.example/api/things', {
      method: 'post',
      headers: { 'X-Trace': 'a1' },
      body: 'hi'
    });
    const { clientConfig } = host.calls[0].args as { clientConfig: Record<string, unknown> };
    expect(clientConfig).toMatchObject({ method: 'POST', url: 'https://svc.example/api/things', data: bytes('hi') });
    // The caller's header first, then the content type the normalised request added.
    expect(clientConfig.headers).toEqual([
      ['X-Trace', 'a1'],
      ['content-type', 'text/plain;charset=UTF-8']
    ]);
  });

  it('keeps the caller’s own content type and sends null data for an empty body', async () => {
    host = fakeChannel();
    await hostFetch('https://svc.example/api/things', { headers: [['Content-Type', 'application/json']] });
    const { clientConfig } = host.calls[0].args as { clientConfig: Record<string, unknown> };
    expect(clientConfig.headers).toEqual([['Content-Type', 'application/json']]);
    expect(clientConfig.data).toBeNull();
  });
});

describe('hostFetch response', () => {
  it('streams the body until the end flag and reports status, headers and final URL', async () => {
    host = fakeChannel({ reads: [[...bytes('{"ok":'), 0], [...bytes('true}'), 0], [1]] });
    const response = await hostFetch('https://svc.example/api/things');
    expect(response.status).toBe(200);
    expect(response.url).toBe('https://svc.example/api/final');
    expect(response.headers.get('content-type')).toBe('application/json');
    expect(await response.json()).toEqual({ ok: true });
    expect(host.commands().filter((c) => c === 'plugin:http|fetch_read_body')).toHaveLength(3);
  });

  it('closes the stream on a single byte 1 with no data', async () => {
    host = fakeChannel({ reads: [[1]] });
    const response = await hostFetch('https://svc.example/api/empty');
    const reader = response.body!.getReader();
    expect(await reader.read()).toEqual({ done: true, value: undefined });
  });

  it.each([101, 103, 204, 205, 304])('has a null body for %i and never reads it', async (status) => {
    host = fakeChannel({ status });
    const response = await hostFetch('https://svc.example/api/none');
    expect(response.status).toBe(status);
    expect(response.body).toBeNull();
    expect(host.commands()).not.toContain('plugin:http|fetch_read_body');
  });

  it('errors the stream on a failed read and cancels the body', async () => {
    host = fakeChannel(
      {},
      {
        'plugin:http|fetch_read_body': () => {
          throw 'connection reset';
        }
      }
    );
    const response = await hostFetch('https://svc.example/api/broken');
    await expect(response.text()).rejects.toThrow('connection reset');
    expect(host.commands()).toContain('plugin:http|fetch_cancel_body');
  });
});

describe('hostFetch failures', () => {
  it('passes the host’s scope refusal through as the error text', async () => {
    const refusal = 'url not allowed on the configured scope: https://elsewhere.example/';
    host = installFakeHost({
      'plugin:http|fetch': () => {
        throw refusal;
      }
    });
    await expect(hostFetch('https://elsewhere.example/')).rejects.toThrow(refusal);
  });

  it('fails at once when the signal is already aborted, without calling the host', async () => {
    host = fakeChannel();
    const controller = new AbortController();
    controller.abort();
    await expect(hostFetch('https://svc.example/api/x', { signal: controller.signal })).rejects.toThrow('Request cancelled');
    expect(host.calls).toEqual([]);
  });

  it('cancels the host request when aborted after fetch and before the reply', async () => {
    const controller = new AbortController();
    host = fakeChannel(
      {},
      {
        'plugin:http|fetch_send': () => {
          controller.abort();
          return new Promise(() => {});
        }
      }
    );
    await expect(hostFetch('https://svc.example/api/x', { signal: controller.signal })).rejects.toThrow('Request cancelled');
    expect(host.calls.find((call) => call.command === 'plugin:http|fetch_cancel')?.args).toEqual({ rid: 11 });
  });

  it('cancels when the abort comes while the request is being registered', async () => {
    const controller = new AbortController();
    host = fakeChannel(
      {},
      {
        'plugin:http|fetch': () => {
          controller.abort();
          return 11;
        }
      }
    );
    await expect(hostFetch('https://svc.example/api/x', { signal: controller.signal })).rejects.toThrow('Request cancelled');
    expect(host.commands()).toEqual(['plugin:http|fetch', 'plugin:http|fetch_cancel']);
  });

  it('errors the body with "Request cancelled" when aborted while reading', async () => {
    const controller = new AbortController();
    host = fakeChannel({}, { 'plugin:http|fetch_read_body': () => new Promise(() => {}) });
    const response = await hostFetch('https://svc.example/api/slow', { signal: controller.signal });
    const reading = response.text();
    controller.abort();
    await expect(reading).rejects.toThrow('Request cancelled');
    expect(host.commands()).toContain('plugin:http|fetch_cancel_body');
  });
});
