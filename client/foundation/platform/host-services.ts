// Entry points to the host services. Each wrapper module is imported the first time it is used,
// so the browser build never loads host code, and concurrent first uses share one import.

export function lazyModule<T>(load: () => Promise<T>): () => Promise<T> {
  let pending: Promise<T> | undefined;
  return () => {
    pending ??= load().catch((error: unknown) => {
      // A failed import (a network hiccup while fetching the chunk) may succeed next time.
      pending = undefined;
      throw error;
    });
    return pending;
  };
}

export const loadHttp = lazyModule(() => import('./http'));
export const loadShell = lazyModule(() => import('./shell'));
export const loadAppInfo = lazyModule(() => import('./app-info'));
export const loadProcess = lazyModule(() => import('./process'));
export const loadNotification = lazyModule(() => import('./notification'));
export const loadDeepLink = lazyModule(() => import('./deep-link'));
export const loadUpdater = lazyModule(() => import('./updater'));
export const loadWindow = lazyModule(() => import('./window'));
export const loadWebview = lazyModule(() => import('./webview'));

export async function openExternal(url: string): Promise<void> {
  await (await loadShell()).open(url);
}

export async function getAppVersion(): Promise<string> {
  return (await loadAppInfo()).getVersion();
}

export async function getAppName(): Promise<string> {
  return (await loadAppInfo()).getName();
}

export async function exitApp(code = 0): Promise<void> {
  await (await loadProcess()).exit(code);
}

export async function relaunchApp(): Promise<void> {
  await (await loadProcess()).relaunch();
}
