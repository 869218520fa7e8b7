import { describe, expect, it, vi } from 'vitest';
import { installPageDataInterceptor, isPageDataRequest, PAGE_DATA_PLACEHOLDER } from './page-data-interceptor';

describe('isPageDataRequest', () => {
  it.each([
    ['/1/2/contracts/__data.json', true],
    ['https://localhost:8443/dashboard/__data.json?x-sveltekit-invalidated=01', true],
    ['/__data.json', true],
    ['/api/__data.jsonx', false],
    ['/api/layout', false],
    ['/files/__data.json.bak', false]
  ])('%s → %s', (url, expected) => {
    expect(isPageDataRequest(url)).toBe(expected);
  });
});

describe('installPageDataInterceptor', () => {
  function intercepted() {
    const original = vi.fn(async () => new Response('from the network'));
    const scope = { fetch: original as unknown as typeof fetch };
    installPageDataInterceptor(scope);
    return { scope, original };
  }

  it('answers page-data requests locally with the empty placeholder', async () => {
    const { scope, original } = intercepted();
    for (const input of ['/projects/__data.json?x=1', new URL('https://a.example/__data.json'), new Request('https://a.example/x/__data.json')]) {
      const response = await scope.fetch(input);
      expect(response.status).toBe(200);
      expect(response.headers.get('Content-Type')).toBe('application/json');
      expect(await response.text()).toBe(PAGE_DATA_PLACEHOLDER);
    }
    expect(original).not.toHaveBeenCalled();
  });

  it('passes every other request to the fetch that was there before', async () => {
    const { scope, original } = intercepted();
    const init = { method: 'POST' };
    const response = await scope.fetch('/api/layout', init);
    expect(await response.text()).toBe('from the network');
    expect(original).toHaveBeenCalledWith('/api/layout', init);
  });
});
