// Which fetch carries a service request. On the desktop it is the host HTTP channel, whose module
// is loaded by the first request; concurrent first requests wait for that same load.

import { loadHttp } from '$foundation/platform/host-services';
import { isDesktop } from '$foundation/platform/platform';

export type FetchFn = (input: string, init?: RequestInit) => Promise<Response>;

export function createTransport(options: { isDesktop: () => boolean; loadHostFetch: () => Promise<FetchFn> }) {
  let hostFetch: Promise<FetchFn> | undefined;
  return function transport(): Promise<FetchFn> {
    if (!options.isDesktop()) return Promise.resolve((input, init) => fetch(input, init));
    hostFetch ??= options.loadHostFetch().catch((error: unknown) => {
      hostFetch = undefined;
      throw error;
    });
    return hostFetch;
  };
}

export const transport = createTransport({
  isDesktop,
  loadHostFetch: async () => (await loadHttp()).hostFetch
});
