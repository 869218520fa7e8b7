import { listen, type UnlistenFn } from './events';

export const DEEP_LINK_EVENT = 'deep-link://new-url';

/** Links the operating system opened with the application, one list per URL-open event. */
export function onOpenUrl(handler: (urls: string[]) => void): Promise<UnlistenFn> {
  return listen<string[]>(DEEP_LINK_EVENT, (event) => handler(Array.isArray(event.payload) ? event.payload : []));
}
