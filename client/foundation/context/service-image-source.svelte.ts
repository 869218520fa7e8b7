import { apiFetch } from '$foundation/api/fetch';
import { resolveUrl } from '$foundation/platform/origin';
import { isDesktop } from '$foundation/platform/platform';

export interface ServiceImageSource {
  /** What an `<img>` may show, or null while there is nothing (yet). */
  readonly src: string | null;
  /** The image could not be fetched or decoded: show the fallback. */
  readonly failed: boolean;
  /** For the `<img>`'s `onerror`. */
  fail(): void;
}

// Logos, photos and pictures are served to signed-in members only. The desktop web view holds no
// cookie for the service, so there a service path comes through the request helper as a local
// copy, which is let go when the path changes or the component leaves the page. Must be called
// while a component initialises (it owns an effect).
export function serviceImageSource(path: () => string | null): ServiceImageSource {
  let src = $state<string | null>(null);
  let failed = $state(false);

  $effect(() => {
    const target = path();
    failed = false;
    src = null;
    if (!target) return;
    if (!isDesktop() || !target.startsWith('/')) {
      src = resolveUrl(target);
      return;
    }
    let local: string | null = null;
    let cancelled = false;
    apiFetch(target)
      .then(async (response) => {
        if (!response.ok) throw new Error(`Image failed: ${response.status}`);
        const blob = await response.blob();
        if (cancelled) return;
        local = URL.createObjectURL(blob);
        src = local;
      })
      .catch((error: unknown) => {
        if (!cancelled) failed = true;
        console.error('[image] Not shown:', error);
      });
    return () => {
      cancelled = true;
      if (local) URL.revokeObjectURL(local);
    };
  });

  return {
    get src() {
      return src;
    },
    get failed() {
      return failed;
    },
    fail() {
      failed = true;
    }
  };
}
