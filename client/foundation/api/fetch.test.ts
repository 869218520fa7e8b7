import { afterEach, describe, expect, it, vi } from 'vitest';
import { installFakeHost, type FakeHost } from '$foundation/platform/fake-host';
import { createApiFetch, requestHeaders } from './fetch';
import { createTransport, type FetchFn } from './transport';

let host: FakeHost | undefined;
afterEach(() => {
  host?.remove();
  host = undefined;
});

describe('requestHeaders', () => {
  const form = new FormData();
  it.each([
    ['GET without headers', 'GET', undefined, undefined, undefined],
    ['POST with a JSON body', 'POST', '{"a":1}', undefined, { 'Content-Type': 'application/json' }],
    ['DELETE without a body', 'DELETE', undefined, undefined, { 'Content-Type': 'application/json' }],
    ['POST with multipart form data', 'POST', form, undefined, undefined],
    ['PUT keeping the caller’s headers behind', 'PUT', '{}', { 'X-A': '1' }, { 'Content-Type': 'application/json', 'X-A': '1' }],
    ['POST with the caller’s own Content-Type', 'POST', 'a=1', { 'Content-Type': 'text/csv' }, { 'Content-Type': 'text/csv' }],
    ['POST with the caller’s content-type in lower case', 'POST', 'a', { 'content-type': 'text/csv' }, { 'content-type': 'text/csv' }],
    ['GET with the caller’s headers', 'GET', undefined, { Accept: 'application/json' }, { Accept: 'application/json' }]
  ])('%s', (_, method, body, given, expected) => {
    expect(requestHeaders(method, body as BodyInit | undefined, given)).toEqual(expected);
  });

  it('puts the JSON type in front of header lists and Headers objects', () => {
    expect(requestHeaders('PATCH', '{}', [['X-A', '1']])).toEqual([
      ['Content-Type', 'application/json'],
      ['X-A', '1']
    ]);
    const headers = requestHeaders('PATCH', '{}', new Headers({ 'X-A': '1' })) as Headers;
    expect([...headers]).toEqual([
      ['content-type', 'application/json'],
      ['x-a', '1']
    ]);
  });
});

describe('apiFetch', () => {
  function recording() {
    const sent: { url: string; init?: RequestInit }[] = [];
    const send: FetchFn = async (url, init) => {
      sent.push({ url, init });
      return new Response('{}');
    };
    return { sent, apiFetch: createApiFetch(async () => send) };
  }

  it('keeps service paths relative in the browser', async () => {
    const { sent, apiFetch } = recording();
    await apiFetch('/api/layout');
    expect(sent[0]).toEqual({ url: '/api/layout', init: { credentials: 'include', method: 'GET' } });
  });

  it('prefixes the service origin on the desktop, but not for absolute URLs', async () => {
    host = installFakeHost();
    const { sent, apiFetch } = recording();
    await apiFetch('/api/layout');
    await apiFetch('blob:ostrel-app://localhost/9');
    expect(sent.map((request) => request.url)).toEqual(['https://localhost:8443/api/layout', 'blob:ostrel-app://localhost/9']);
  });

  it('upper-cases the method and lets the caller override the credentials mode', async () => {
    const { sent, apiFetch } = recording();
    await apiFetch('/api/x', { method: 'post', credentials: 'omit', body: '{}' });
    expect(sent[0].init).toEqual({
      credentials: 'omit',
      method: 'POST',
      body: '{}',
      headers: { 'Content-Type': 'application/json' }
    });
  });
});

describe('transport', () => {
  it('loads the host channel once for twenty concurrent first requests on the desktop', async () => {
    let release!: () => void;
    const loaded = new Promise<void>((resolve) => (release = resolve));
    const hostFetch = vi.fn<FetchFn>(async () => new Response('{}'));
    const loadHostFetch = vi.fn(async () => {
      await loaded;
      return hostFetch;
    });
    const apiFetch = createApiFetch(createTransport({ isDesktop: () => true, loadHostFetch }));
    const requests = Array.from({ length: 20 }, (_, n) => apiFetch(`/api/item/${n}`));
    release();
    await Promise.all(requests);
    await apiFetch('/api/after');
    expect(loadHostFetch).toHaveBeenCalledTimes(1);
    expect(hostFetch).toHaveBeenCalledTimes(21);
  });

  it('uses the page’s fetch off the desktop and never loads the channel', async () => {
    const loadHostFetch = vi.fn();
    const pageFetch = vi.fn(async () => new Response('{}'));
    vi.stubGlobal('fetch', pageFetch);
    const transport = createTransport({ isDesktop: () => false, loadHostFetch });
    await (await transport())('/api/x');
    expect(pageFetch).toHaveBeenCalledWith('/api/x', undefined);
    expect(loadHostFetch).not.toHaveBeenCalled();
    vi.unstubAllGlobals();
  });
});
