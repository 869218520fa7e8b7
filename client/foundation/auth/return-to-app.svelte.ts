// The callback pages hand the result to the app through its link at once; the buttons that do
// the same by hand only show once the link has had time to work.

import { onMount } from 'svelte';
import { loadPage } from '$foundation/platform/navigation';

export const FALLBACK_AFTER_MS = 2000;

/** Opens `link` when the page mounts; `fallback` turns true after the delay. */
export function openAppLink(link: string): { readonly fallback: boolean } {
  let fallback = $state(false);
  onMount(() => {
    loadPage(link);
    const timer = setTimeout(() => (fallback = true), FALLBACK_AFTER_MS);
    return () => clearTimeout(timer);
  });
  return {
    get fallback() {
      return fallback;
    }
  };
}
