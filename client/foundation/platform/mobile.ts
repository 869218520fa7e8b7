// The seams where the mobile shell's own facilities (native splash, system bars, network status,
// app-URL events, session restore) plug in. The shell is not part of this build, so each one is a
// safe no-op; the client still detects the shell and takes the mobile paths through these.

export const MOBILE_SCHEME = 'com.ostrel.app:';
export const MOBILE_OAUTH_SUCCESS = 'com.ostrel.app://oauth-success';

export async function hideNativeSplash(_fadeOutMs: number): Promise<void> {}

export async function setSystemBarStyle(_dark: boolean): Promise<void> {}

export interface NetworkReading {
  connected: boolean;
  connectionType: string;
}

/** The shell's network status facility; null when it cannot be loaded. */
export async function loadNetworkStatus(): Promise<{
  current(): Promise<NetworkReading>;
  onChange(handler: (reading: NetworkReading) => void): () => void;
} | null> {
  return null;
}

export async function onAppUrlOpen(_handler: (url: string) => void): Promise<() => void> {
  return () => {};
}

/** The shell's preference store (device token); nothing is kept outside the shell. */
export async function getPreference(_key: string): Promise<string | null> {
  return null;
}

export async function setPreference(_key: string, _value: string): Promise<void> {}

export async function removePreference(_key: string): Promise<void> {}

/** Opens a page in the shell's in-app browser; rejects when there is none to open. */
export async function openInAppBrowser(_url: string): Promise<void> {
  throw new Error('No in-app browser in this build');
}

export async function closeInAppBrowser(): Promise<void> {}

export type AppUrlAction = { kind: 'sign-in' } | { kind: 'route'; path: string } | { kind: 'ignore' };

/** What a link opened in the mobile shell asks the client to do. */
export function mobileAppUrlAction(url: string): AppUrlAction {
  if (url.startsWith(MOBILE_OAUTH_SUCCESS)) return { kind: 'sign-in' };
  if (!url.startsWith(MOBILE_SCHEME)) return { kind: 'ignore' };
  const rest = url.slice(MOBILE_SCHEME.length);
  const queryAt = rest.search(/[?#]/);
  const path = queryAt < 0 ? rest : rest.slice(0, queryAt);
  if (!path.startsWith('//auth/')) return { kind: 'ignore' };
  const query = queryAt < 0 || rest[queryAt] !== '?' ? '' : rest.slice(queryAt).split('#')[0];
  return { kind: 'route', path: path.slice(1) + query };
}
