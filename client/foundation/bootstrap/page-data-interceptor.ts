// On the native builds nothing runs the router on a server, so a request for a route's server
// data is answered at once with empty data; each page then loads its own data from the service.

export const PAGE_DATA_PLACEHOLDER = '{"type":"data","nodes":[null,null]}';

export function isPageDataRequest(url: string): boolean {
  return url.endsWith('__data.json') || url.includes('__data.json?');
}

function requestUrl(input: RequestInfo | URL): string {
  if (typeof input === 'string') return input;
  if (input instanceof URL) return input.href;
  return input.url;
}

export function installPageDataInterceptor(scope: { fetch: typeof fetch }): void {
  const original = scope.fetch;
  scope.fetch = function (input: RequestInfo | URL, init?: RequestInit): Promise<Response> {
    if (isPageDataRequest(requestUrl(input))) {
      return Promise.resolve(
        new Response(PAGE_DATA_PLACEHOLDER, { status: 200, headers: { 'Content-Type': 'application/json' } })
      );
    }
    return original.call(scope, input, init);
  };
}
